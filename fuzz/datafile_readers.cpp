// The datafile readers on any file contents.  The input is read as a memory
// datafile, the way both loaders read one (the header skipped, then a line
// for each channel, a line long enough cut into its fields), and as a VFO
// database, the way the browser reads one (up to 100 entries, each cut into
// its fields and listed).
//
// A frequency field the band check lets through goes to the radio as the
// BCD digits of the field's own text: those digits must spell the very
// frequency the check was made on, or a text could pass the check with one
// value and tune the radio to another.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/frequency_bytes.h"
#include "fuzz/support/system_input.h"
#include "modules/kovadisp.h"
#include "modules/kovamvfo.h"
#include "modules/kovautil.h"
#include "pc/pc.h"
#include "tests/support/headless_pc.h"

namespace {

void check_field(const PString<10>& FREQSTRING)
{
    const Real FREQTUNE = FIELDFREQ(FREQSTRING);
    CHECKFREQ(FREQTUNE);
    const PString<10> FREQSET = FREQPARM(MAKELSDMSD(FREQSTRING, 8), 8);
    if (!FREQERRORFLAG && static_cast<Real>(fuzz::spelled_10hz(FREQSET)) / 100000.0 != FREQTUNE)
        fuzz::broken("a frequency field passed the band check but its digits spell another frequency");
}

void read_as_memory_datafile()
{
    if (!Y767MEMDATAFILE.open("Y767FUZ.MEM")) fuzz::broken("the memory datafile did not open");
    SKIPHEADER(Y767MEMDATAFILE);
    for (Integer RECNO = 0; RECNO <= 9; ++RECNO) {
        READDATALINE(Y767MEMDATAFILE);
        if (Y767MEMFILEPARAMS.length() <= LONGESTNONRECORD) continue;
        const MEMRECORD record = CUTMEMRECORD(Y767MEMFILEPARAMS);
        check_field(record.FREQSTRING);
        Byte mode = 0;
        MODEPARAM(record.MODE, mode);
    }
    Y767MEMDATAFILE.close();
}

void read_as_vfo_database()
{
    if (!Y767VFODATAFILE.open("Y767FUZ.DAT")) fuzz::broken("the VFO database did not open");
    READVFORECORDS();
    if (DATAFILEREC < 0 || DATAFILEREC > 100) fuzz::broken("more records than the browser holds");
    for (Integer P = 0; P <= 9; ++P) {
        LISTRECORDS(P, 0, 10);
        for (Integer B = 1; B <= 10; ++B) {
            const DATRECORD record = CUTDATRECORD(MEMARRAY[10 * P + B]);
            if (record.FREQSTRING == "        ") continue;
            check_field(record.FREQSTRING);
            if (!FREQERRORFLAG && record.OFFSET != ' ' && fuzz::spelled_10hz(OFFSETFREQSET(P, B)) < 0)
                fuzz::broken("a repeater offset frequency is not BCD");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::SystemInput input;
    // Names match in any case, as on DOS.
    fuzz::write_file("y767fuz.mem", data, size);
    fuzz::write_file("Y767FUZ.DAT", data, size);
    test::HeadlessPc pc({.com1 = test::Peer::nothing, .terminal = false});
    WORKWINDOW();
    read_as_memory_datafile();
    pc::window(5, 12, 79, 22);
    read_as_vfo_database();
    return 0;
}
