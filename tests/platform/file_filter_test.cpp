// The chooser's filter as the system's dialog is given it: on a system whose
// chooser matches patterns case-sensitively, every letter of a pattern matches
// either case; descriptions stay as they are.
#include "platform/file_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FileDialogWildcard, PatternsMatchEitherCaseAndDescriptionsStay) {
    struct Case {
        std::string filter;
        std::string wildcard;
    };
    const std::vector<Case> cases = {
        {"Images Formats|*.jpg;*.png;*.bmp",
         "Images Formats|*.[jJ][pP][gG];*.[pP][nN][gG];*.[bB][mM][pP]"},
        {"Pictures|*.JPG", "Pictures|*.[jJ][pP][gG]"},
        {"Two|*.a|Kinds|*.b2", "Two|*.[aA]|Kinds|*.[bB]2"},
        {"All files|*", "All files|*"},
        {"No patterns", "No patterns"},
        {"Empty|", "Empty|"},
        {"", ""},
        {"Digits and signs|photo-01_?.x", "Digits and signs|[pP][hH][oO][tT][oO]-01_?.[xX]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(file_dialog_wildcard(c.filter), c.wildcard);
    }
}

}  // namespace
