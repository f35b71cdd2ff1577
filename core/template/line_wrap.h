#pragma once
// Line wrapping of a merged message.
//
// Lines are cut at the width by inserting a lone LF; the line ends already in the text (CR LF from
// the editors, whatever a field value or an inserted file holds) are kept. A line is cut at the
// last blank or tab at or before the width, which is dropped; a run without blanks is cut every
// width characters. Lengths count characters (UTF-8 sequences; a byte that begins none counts as
// one), so a line is never cut inside a character, and ASCII text wraps as if they were bytes.
#include <string>
#include <string_view>

// The text wrapped to width characters per line. A width below 1 is taken as 1. Runs in time linear
// in the size of the text.
std::string WrapLines(std::string_view text, int width);
