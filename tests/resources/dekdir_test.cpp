// The module definition file: its header, one or two type lines per document in document order,
// the single singleton line, and the closing empty line.
#include <ze/zconfig.h>
#include <ze/zfile.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Returns the lines and also fills in the whole text, because getline drops the newlines and would
// hide how the file ends. Text ending in ".dek\n\n" gives one last empty line, not two.
std::vector<std::string> dekdirLines(std::string &text) {
    std::optional<std::string> read = zReadFile(ZE_TEST_SOURCE_DIR "/imports/ZeTavo/Controls/Ostel/dekdir");
    // EXPECT, since ASSERT cannot be used in a function that returns a value. After a failed read
    // there are no lines, and the size checks in the callers stop them before they index.
    EXPECT_TRUE(read);
    text = read.value_or("");
    std::vector<std::string> lines;
    std::string line;
    std::istringstream ss(text);
    while (std::getline(ss, line)) lines.push_back(line);
    return lines;
}

// Document order, each with the versions of its lines in file order.
struct Doc {
    const char *name;
    std::vector<const char *> versions;
};
// Newer version first, unlike the pairs written out below. Comparison is line by line, so turning
// this round would fail.
const std::vector<const char *> kSince20 = {"6.0", "2.0"};
// Not alphabetical throughout: SwipeView follows SwitchDelegate, and Calendar follows
// VerticalHeaderView. Sorting the list would break the test.
const Doc kDocs[] = {
    {"AbstractButton", kSince20}, {"Action", {"2.3", "6.0"}}, {"ActionGroup", {"2.3", "6.0"}},
    {"ApplicationWindow", kSince20}, {"BusyIndicator", kSince20}, {"Button", kSince20},
    {"ButtonGroup", kSince20}, {"CheckBox", kSince20}, {"CheckDelegate", kSince20},
    {"ComboBox", kSince20}, {"Container", kSince20}, {"Control", kSince20},
    {"DelayButton", {"2.2", "6.0"}}, {"Dial", kSince20}, {"Dialog", {"2.1", "6.0"}},
    {"DialogButtonBox", {"2.1", "6.0"}}, {"Drawer", kSince20}, {"Frame", kSince20},
    {"GroupBox", kSince20}, {"HorizontalHeaderView", {"2.15", "6.0"}}, {"ItemDelegate", kSince20},
    {"Label", kSince20}, {"Menu", kSince20}, {"MenuBar", {"2.3", "6.0"}},
    {"MenuBarItem", {"2.3", "6.0"}}, {"MenuItem", kSince20}, {"MenuSeparator", {"2.1", "6.0"}},
    {"Page", kSince20}, {"PageIndicator", kSince20}, {"Pane", kSince20}, {"Popup", kSince20},
    {"ProgressBar", kSince20}, {"RadioButton", kSince20}, {"RadioDelegate", kSince20},
    {"RangeSlider", kSince20}, {"RoundButton", {"2.1", "6.0"}}, {"ScrollBar", kSince20},
    {"ScrollIndicator", kSince20}, {"ScrollView", {"2.2", "6.0"}}, {"SelectionRectangle", {"6.2"}},
    {"Slider", kSince20}, {"SpinBox", kSince20}, {"SplitView", {"2.13", "6.0"}},
    {"StackView", kSince20}, {"SwipeDelegate", kSince20}, {"Switch", kSince20},
    {"SwitchDelegate", kSince20}, {"SwipeView", kSince20}, {"TabBar", kSince20},
    {"TabButton", kSince20}, {"TextArea", kSince20}, {"TextField", kSince20}, {"ToolBar", kSince20},
    {"ToolButton", kSince20}, {"ToolSeparator", {"2.1", "6.0"}}, {"ToolTip", kSince20},
    {"Tumbler", kSince20}, {"VerticalHeaderView", {"2.15", "6.0"}}, {"Calendar", {"6.3"}},
    {"CalendarModel", {"6.3"}}, {"DayOfWeekRow", {"6.3"}}, {"MonthGrid", {"6.3"}},
    {"WeekNumberColumn", {"6.3"}}, {"TreeViewDelegate", kSince20},
};
// Six of the 64 documents have one version and 58 have two, which gives the 6 + 116 = 122 type
// lines expected below.
static_assert(std::size(kDocs) == 64);

TEST(Dekdir, HeaderLines) {
    std::string text;
    auto lines = dekdirLines(text);
    ASSERT_GE(lines.size(), 8u);
    const std::string header[] = {
        "module ZeTavo.Controls.Ostel",
        "linktarget Ze6::zetavocontrols2ostelstyleplugin",
        "plugin zetavocontrols2ostelstyleplugin",
        "classname ZeTavoControls2OstelStylePlugin",
        "typeinfo plugins.dektypes",
        "import ZeTavo.Controls.impl auto",
        "depends ZeTavo auto",
        // The prefer line must name the same resource root the host serves.
        std::string("prefer :") + ZE_OSTEL_RESOURCE_DIR + "/",
    };
    for (size_t i = 0; i < std::size(header); ++i) EXPECT_EQ(lines[i], header[i]) << "line " << i + 1;
}

TEST(Dekdir, TypeLinesFollowDocumentOrder) {
    std::string text;
    auto lines = dekdirLines(text);
    ASSERT_EQ(lines.size(), 131u); // 8 header + 122 type lines + the closing empty line
    EXPECT_TRUE(text.ends_with(".dek\n\n"));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(lines.back(), "");

    // Type lines take up indexes 8 to 129. Index 130 is the closing empty line, so the walk has to
    // end there exactly.
    size_t at = 8, singletons = 0;
    for (const auto &doc : kDocs) {
        for (const char *version : doc.versions) {
            ASSERT_LT(at, 130u) << doc.name;
            // The name becomes a std::string because == on two char pointers would compare
            // addresses.
            std::string prefix = std::string(doc.name) == "Calendar" ? "singleton " : "";
            // The first document expects "AbstractButton 6.0 AbstractButton.dek", then the same
            // with 2.0. The message adds one to count lines from 1.
            EXPECT_EQ(lines[at], prefix + doc.name + " " + version + " " + doc.name + ".dek") << "line " << at + 1;
            ++at;
        }
    }
    EXPECT_EQ(at, 130u);
    // Runs over the header too, so a stray singleton line shows up wherever it stands.
    for (const auto &line : lines) singletons += line.starts_with("singleton ");
    EXPECT_EQ(singletons, 1u);
    // Without the cast, a byte such as 0xC3 would be negative where char is signed and would pass
    // as less than 0x80.
    for (char c : text) EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80) << "non-ASCII byte";
}

} // namespace
