// The network listener on the loopback: clients are taken into places, their
// bytes read and answered, and a client that goes away, ends its sending,
// never reads or comes when every place is taken is dealt with, never left
// hanging.
#include "pc/host/net_listener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/net_client.h"

namespace {

class Listener : public ::testing::Test {
protected:
    Listener()
    {
        auto opening = pc::NetListener::open("127.0.0.1", 0);
        listener = std::move(opening.listener);
    }

    // One pass of the pump: poll without waiting, then take what it brought.
    bool poll_once()
    {
        std::vector<pollfd> fds(pc::NetListener::max_poll_fds);
        const std::size_t count = listener->poll_fds(fds);
        ::poll(fds.data(), count, 0);
        return listener->on_poll(std::span(fds.data(), count));
    }

    std::string read_all(int place)
    {
        std::string text;
        char chunk[64];
        while (const std::size_t n = listener->read(place, chunk, sizeof chunk)) text.append(chunk, n);
        return text;
    }

    std::unique_ptr<pc::NetListener> listener;
};

TEST_F(Listener, TakesClientsIntoPlacesAndCarriesTheirBytesBothWays)
{
    ASSERT_TRUE(listener);
    test::NetClient first(listener->port()), second(listener->port());
    EXPECT_TRUE(poll_once());  // the connections
    EXPECT_NE(listener->connection(1), 0u);
    EXPECT_NE(listener->connection(2), 0u);
    EXPECT_NE(listener->connection(1), listener->connection(2));
    EXPECT_EQ(listener->connection(3), 0u);

    first.send("f\n");
    second.send("m\n");
    EXPECT_TRUE(poll_once());
    EXPECT_EQ(read_all(1), "f\n");
    EXPECT_EQ(read_all(2), "m\n");
    listener->write(1, "14250000\n");
    EXPECT_EQ(first.take(), "14250000\n");
    EXPECT_EQ(second.take(), "");
    EXPECT_FALSE(poll_once());  // nothing new
}

TEST_F(Listener, AClientThatGoesAwayFreesItsPlaceForANewConnection)
{
    std::uint32_t before = 0;
    {
        test::NetClient client(listener->port());
        poll_once();
        before = listener->connection(1);
    }
    EXPECT_TRUE(poll_once());
    EXPECT_EQ(read_all(1), "");  // the system finds nothing more: the place is free
    EXPECT_EQ(listener->connection(1), 0u);
    listener->write(1, "nobody\n");  // harmless
    test::NetClient next(listener->port());
    poll_once();
    EXPECT_NE(listener->connection(1), 0u);
    EXPECT_NE(listener->connection(1), before);
}

TEST_F(Listener, AClientThatEndsItsSendingStillGetsItsRepliesThenIsClosed)
{
    test::NetClient client(listener->port());
    poll_once();
    client.send("f\n");
    client.finish_sending();
    poll_once();
    poll_once();  // the end of its sending
    char line[2];
    EXPECT_EQ(listener->read(1, line, sizeof line), 2u);
    listener->write(1, "14250000\n");
    EXPECT_NE(listener->connection(1), 0u);
    EXPECT_EQ(read_all(1), "");  // asked for more: nothing, and all is said
    EXPECT_EQ(listener->connection(1), 0u);
    EXPECT_EQ(client.take(), "14250000\n");
    EXPECT_TRUE(client.closed_by_server());
}

TEST_F(Listener, AConnectionBeyondThePlacesDisplacesTheClientHeardFromTheLongestAgo)
{
    std::vector<std::unique_ptr<test::NetClient>> clients;
    for (int i = 0; i < pc::NetListener::places; ++i) clients.push_back(std::make_unique<test::NetClient>(listener->port()));
    poll_once();
    for (int place = 1; place <= pc::NetListener::places; ++place) EXPECT_NE(listener->connection(place), 0u);
    clients.front()->send("f\n");  // the first comer speaks: the second is now the longest silent
    poll_once();
    const std::uint32_t second = listener->connection(2);

    clients.push_back(std::make_unique<test::NetClient>(listener->port()));
    poll_once();
    EXPECT_NE(listener->connection(2), second);  // the newcomer took the silent one's place
    clients[1]->take();
    EXPECT_TRUE(clients[1]->closed_by_server());
    for (std::size_t kept : {std::size_t{0}, std::size_t{2}, clients.size() - 1}) {
        clients[kept]->take();
        EXPECT_FALSE(clients[kept]->closed_by_server()) << kept;
    }
    EXPECT_EQ(read_all(1), "f\n");
}

TEST_F(Listener, AClientThatNeverReadsIsDroppedOnceItsRepliesPileUp)
{
    test::NetClient client(listener->port());
    poll_once();
    const std::string reply(1000, 'x');
    int writes = 0;
    while (listener->connection(1) != 0 && writes < 100'000) {
        listener->write(1, reply);
        poll_once();
        ++writes;
    }
    EXPECT_EQ(listener->connection(1), 0u);
    EXPECT_GT(static_cast<std::size_t>(writes) * reply.size(), pc::NetListener::max_output_bytes);
}

TEST_F(Listener, AFloodIsTakenNoFasterThanTheSystemReadsIt)
{
    test::NetClient client(listener->port());
    poll_once();
    client.send(std::string(3 * pc::NetListener::max_input_bytes, 'f'));
    for (int i = 0; i < 10; ++i) poll_once();
    EXPECT_EQ(read_all(1).size(), pc::NetListener::max_input_bytes);
    for (int i = 0; i < 10; ++i) poll_once();
    EXPECT_EQ(read_all(1).size(), pc::NetListener::max_input_bytes);
}

TEST(ListenerOpening, ABusyPortOrABadAddressIsExplained)
{
    auto first = pc::NetListener::open("127.0.0.1", 0);
    ASSERT_TRUE(first.listener);
    const auto busy = pc::NetListener::open("127.0.0.1", first.listener->port());
    EXPECT_FALSE(busy.listener);
    EXPECT_NE(busy.error.find("in use"), std::string::npos) << busy.error;
    const auto bad = pc::NetListener::open("radio.example", 4532);
    EXPECT_FALSE(bad.listener);
    EXPECT_NE(bad.error.find("numeric"), std::string::npos) << bad.error;
}

}  // namespace
