// The command menu, shown whole before every command read from the keyboard.
#include <gtest/gtest.h>

#include <string>

#include "support/session.h"
#include "support/text.h"

namespace zest::testing {
namespace {

// Matched byte for byte, so the spaces that pad the right-hand column and the blank lines count.
// The text ends after " ENTER >> " with no newline, because the reply to a command starts on that
// same line.
const std::string whole_menu = "ENTER ELEMENT TYPE OR COMMAND USING  CODE AS SHOWN \n"
                               "\n"
                               " R  RESISTOR              V  VIEW DEFAULTS         \n"
                               " C  CAPACITOR             M  MODIFY DEFAULTS       \n"
                               " L  INDUCTOR              G  GET SCRIPT FILE       \n"
                               " Q  BIPOLAR TRANSISTOR    F  FORM SCRIPT FILE      \n"
                               " J  JFET                  N  ANALYZE               \n"
                               " A  OP-AMP                X  TO EXTERNAL FILE      \n"
                               " T  TRANSFORMER           D  DISPLAY MATRICES      \n"
                               " X  TRANSMISSION LINE     B  CLEAR AND BEGIN       \n"
                               " S  SHORTED STUB                                   \n"
                               " O  OPEN STUB             P  STOP                  \n"
                               "\n"
                               " node 0 is the common node. no node numbers may be skipped.\n"
                               " however, nodes may be entered in any order\n"
                               "\n"
                               " ENTER >> ";

TEST(Menu, whole_text_before_each_command_from_the_keyboard) {
    // Z is no command letter, so it is refused with two bells and the menu comes back. P then ends
    // the session.
    const auto r = run_session("Z\nP\n");
    const std::string banner_end = "but it's tasty\n";
    const auto first = r.screen.find(banner_end);
    ASSERT_NE(first, std::string::npos);
    // The slice runs to the end of the screen, so nothing extra may stand between the menus and
    // the replies. The ASSERT before it matters: npos plus the 15 characters of banner_end wraps
    // round to 14, and the slice would start inside the banner.
    EXPECT_EQ(r.screen.substr(first + banner_end.size()),
              whole_menu + "INVALID INPUT Z\a\a\n" + whole_menu + "STOP \nexiting the program\n");
    EXPECT_EQ(count_of(r.screen, whole_menu), 2u);
}

} // namespace
} // namespace zest::testing
