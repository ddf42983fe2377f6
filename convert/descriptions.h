// A datafile record's description as the converter writes it and reads it
// back: the channel's name, then notes of what the record's columns cannot
// hold, then its comment:
//   K0USA T131.8 Denver, CO            a database record with a tone
//   K0USA tx 146.340 Denver, CO        a memory channel of a repeater
// The notes, each at most once:
//   T131.8        the tone the channel transmits (a database has no tone column)
//   tx 146.340    the transmit frequency of a repeater offset, "+" or "-"
//   split 14.225  the transmit frequency of a channel that names its own
//   RX only       a channel not to transmit on
// They come right after the name, which may be of several words or none.
// Read back, the name is what comes before the first note: a note right
// after the first word (or in its place) in any decimal form, as a
// description written by hand may have it ("tx 146.34"), or further on in
// the form written here (T100.0, tx 146.340, RX only).  The notes that
// follow it give the tone and where the channel transmits, and the rest is
// the comment.  A description without a note is read as the datafiles'
// descriptions begin, with an identifier: its first word is the name.  A
// name with a word in a note's written form ("Net T100.0") reads back with
// that note: the datafile writer reports such a description.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "convert/channel.h"

namespace kovachan {

// The note of where a channel that transmits elsewhere transmits: "tx" or
// "split" and the frequency.
std::string transmit_note(const Channel& channel);

// The description of the channel, at most `width` characters, with the tone
// note and the transmit note where asked for.  The notes are never cut: a
// name too long to leave them room is shortened, and the comment is cut;
// a description that ends with its notes leaves the last column free.
std::string description_of(const Channel& channel, bool with_tone, bool with_transmit, std::size_t width);

// The name and comment of a record's description field (`width` wide) into
// the channel; a note gives the channel its tone when it has none, and where
// it transmits when the record's columns left it transmitting on its receive
// frequency.  A word that runs to the end of a full field may have been
// cut: it is no note.
void read_description(std::string_view field, std::size_t width, Channel& channel);

}  // namespace kovachan
