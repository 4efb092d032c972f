// The first clear of secondogrado.exe under wine, started from a console that already shows
// text: the whole window is blank before the banner, row 1 too.
#include "dialogue_screens.h"
#include "screen.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using e2e::Exit;
using e2e::Screen;
using namespace e2e::dialogue;
using namespace std::chrono_literals;

const e2e::Env env = {{"WINEPREFIX", SECONDOGRADO_WINEPREFIX},
                      {"SECONDOGRADO_WINE_LOADER", SECONDOGRADO_WINE},
                      {"WINEDEBUG", "-all"},
                      {"DISPLAY", std::nullopt},
                      {"WAYLAND_DISPLAY", std::nullopt}};

TEST(Clear, TextAboveIsClearedFromRowOne) {
    Screen s({"sh", "-c",
              "printf 'text on row 1\\ntext on row 2\\n\\ntext on row 4\\ntext on row 5\\n'; "
              "exec \"$0\" \"$1\"",
              SECONDOGRADO_WINE_ON_TERMINAL, SECONDOGRADO_EXE},
             env);
    const std::vector<std::string> want = screen_of(concat(head, {"a:"}));
    ASSERT_TRUE(s.wait_for([&] { return s.rows() == want && s.cursor() == std::pair(5, 3); }, 60s))
        << s.dump();
    // The rest of the pass as usual: wine's console reads the keys once the program reads.
    ASSERT_TRUE(s.wait_key_mode(60s)) << s.dump();
    s.type("1" + enter + "-3" + enter + "2" + enter);
    ASSERT_TRUE(s.wait_for([&] { return s.rows() == screen_of(worked); }, 60s)) << s.dump();
    s.type(e2e::key::escape);
    EXPECT_EQ(s.wait_exit(60s), Exit::code(0)) << s.dump();
}

} // namespace
