// ° and ² in the character set of the locale; everything else as it is.
#include "common/charset.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string in(Charset set, const std::string &text) {
    std::string out(text.size(), '\0');
    out.resize(transcode(set, text, out.data()));
    return out;
}

TEST(Charset, NamesOfTheLocalesCodesets) {
    const struct {
        const char *codeset;
        Charset set;
    } table[] = {{"UTF-8", Charset::utf8},
                 {"utf8", Charset::utf8},
                 {"ISO-8859-1", Charset::latin1},
                 {"iso88591", Charset::latin1},
                 {"ISO-8859-15", Charset::latin1},
                 {"LATIN1", Charset::latin1},
                 {"CP437", Charset::cp437},
                 {"IBM437", Charset::cp437},
                 {"CP850", Charset::cp437},
                 {"ANSI_X3.4-1968", Charset::utf8},
                 {"KOI8-R", Charset::utf8},
                 {"", Charset::utf8},
                 {"ISO-8859-15-AND-MUCH-MORE-THAN-FITS", Charset::utf8}};
    for (const auto &row : table) EXPECT_EQ(charset_named(row.codeset), row.set) << row.codeset;
}

TEST(Charset, DegreeAndSuperscriptTwo) {
    const std::string text = "2° ax²+ b";
    EXPECT_EQ(in(Charset::utf8, text), text);
    EXPECT_EQ(in(Charset::latin1, text), "2\xb0 ax\xb2+ b");
    EXPECT_EQ(in(Charset::cp437, text), "2\xf8 ax\xfd+ b");
}

TEST(Charset, OtherBytesUntouched) {
    // A lone lead byte at the end, and a lead byte before another character, stay as they are.
    const std::string text = "\xc2\xa9 \xc2";
    EXPECT_EQ(in(Charset::cp437, text), text);
}

} // namespace
