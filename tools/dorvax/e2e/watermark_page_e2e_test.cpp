// The watermark page used as a person uses it, by `dorvax sheet --do` on a
// root the package is installed into: a watermark added, updated and
// deleted, and after each the watermark file (C:\WINDOWS\KestoP.INI) read
// back whole: the printer's section holds the page's list, in its order,
// each entry with the values the page showed when it was stored. The steps'
// pictures are kept under test-output/watermark_page/.
#include <dxtest/command.h>
#include <dxtest/root.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// IDYES: the answer to the page's question before it updates or deletes.
constexpr char kYes[] = "6";
// The model counts 300 units an inch; the page shows the position in
// hundredths of an inch, y upwards, where the file counts hundredths of a
// unit, y downwards.
constexpr int kUnitsPerInch = 300;

// A watermark as the page shows it.
struct Shown {
    int x = 0, y = 0;  // hundredths of an inch from the centre, y upwards
    int grey = 130, size = 60, angle = 52;  // points, whole degrees
    int weight = 400;
    std::string face, text;
};

// The stored form of what the page shows: x, y, red, green, blue, the angle
// in tenths of a degree from 0 to 3599, weight, italic, character set, size,
// face and text.
std::string stored(const Shown& s) {
    std::ostringstream line;
    line << s.x * kUnitsPerInch << ',' << -s.y * kUnitsPerInch << ',' << s.grey << ',' << s.grey << ',' << s.grey << ','
         << (s.angle < 0 ? s.angle * 10 + 3600 : s.angle * 10) << ',' << s.weight << ",0,1," << s.size << ',' << s.face
         << ',' << s.text;
    return line.str();
}

// The model's seeded watermarks, as the page shows them.
const Shown kSecreto{0, 0, 130, 60, 52, 400, "Arial", "SECRETO"};
const Shown kConfidencial{0, 0, 130, 60, 54, 700, "Times New Roman", "CONFIDENCIAL"};
const Shown kBorrador{0, 0, 130, 80, 45, 400, "Courier New", "BORRADOR"};
const Shown kOriginal{0, 0, 130, 80, 45, 400, "Arial", "ORIGINAL"};
const Shown kCopia{0, 0, 130, 110, 45, 400, "Times New Roman", "COPIA"};
// SECRETO's values with a new text, two points larger than a page of the
// size bar (a click on its track, right of its thumb, pages up by 10), a
// degree past a page of the angle bar (left of its thumb: down by 11), three
// hundredths of an inch right and one up (the position bars' thumbs sit at
// their middles, where the click lands: only the arrows move them).
const Shown kPrueba{3, 1, 130, 72, 40, 400, "Arial", "PRUEBA"};
// The same, renamed and turned down by another page.
const Shown kPrueba2{3, 1, 130, 72, 29, 400, "Arial", "PRUEBA 2"};

// One use of the page and the list it leaves, in its order after "Ninguna".
struct PageUse {
    const char* name;
    std::string steps;
    std::vector<Shown> list;
};

const PageUse kUses[] = {
    {"Add",
     "choose 19013 SECRETO type 19002 PRUEBA click 19004 key Right key Right click 19010 key Left"
     " click 19017 key Right key Right key Right click 19019 key Left click 19014",
     {kSecreto, kConfidencial, kBorrador, kOriginal, kCopia, kPrueba}},
    {"Update", std::string("choose 19013 PRUEBA type 19002 'PRUEBA 2' click 19010 click 19016 click ") + kYes,
     {kSecreto, kConfidencial, kBorrador, kOriginal, kCopia, kPrueba2}},
    // A watermark before the last: the last one fills its place.
    {"Delete", std::string("choose 19013 CONFIDENCIAL click 19015 click ") + kYes,
     {kSecreto, kPrueba2, kBorrador, kOriginal, kCopia}},
    {"Delete the last", std::string("choose 19013 COPIA click 19015 click ") + kYes,
     {kSecreto, kPrueba2, kBorrador, kOriginal}},
};

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file's lines without their line ends, blank lines left out.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

// The file the page's list makes: the printer's section alone, a key an entry.
std::vector<std::string> expectedFile(const std::vector<Shown>& list) {
    std::vector<std::string> out{"[NORVA VX-T710 PS]"};
    for (std::size_t i = 0; i < list.size(); ++i) out.push_back("Item" + std::to_string(i + 1) + "=" + stored(list[i]));
    return out;
}

fs::path pictureDir() {
    const fs::path dir = dxtest::binaryBuildDirectory().parent_path() / "test-output" / "watermark_page";
    fs::create_directories(dir);
    return dir;
}

class WatermarkPage : public ::testing::Test {
protected:
    void SetUp() override {
        int code = 0;
        const std::string said = dxtest::runProgram("dorvax", "install --root '" + root.path().string() + "'", code);
        ASSERT_EQ(code, 0) << said;
    }

    std::string sheet(const std::string& arguments, int& code) {
        return dxtest::runProgram("dorvax", "--root '" + root.path().string() + "' sheet " + arguments, code);
    }

    fs::path iniFile() const { return root.path() / "c/windows/kestop.ini"; }

    dxtest::MachineRoot root;
};

TEST_F(WatermarkPage, AddUpdateAndDeleteStoreWhatThePageShows) {
    int code = 0;
    for (const PageUse& use : kUses) {
        std::string prefix = (pictureDir() / use.name).string();
        for (char& c : prefix)
            if (c == ' ') c = '-';
        const std::string said =
            sheet("--output '" + prefix + "' --do page 'Marcas de agua' " + use.steps + " --ok", code);
        ASSERT_EQ(code, 0) << use.name << ": " << said;
        EXPECT_EQ(lines(fileText(iniFile())), expectedFile(use.list)) << use.name;
    }
    // The list the page shows is the file's: each entry there to choose, a
    // deleted one gone; a sheet cancelled writes nothing.
    const std::string before = fileText(iniFile());
    std::string steps;
    for (const Shown& s : kUses[std::size(kUses) - 1].list) steps += " choose 19013 '" + s.text + "'";
    std::string said = sheet("--do page 'Marcas de agua'" + steps + " --cancel", code);
    EXPECT_EQ(code, 0) << said;
    for (const char* gone : {"CONFIDENCIAL", "COPIA"}) {
        said = sheet(std::string("--do page 'Marcas de agua' choose 19013 ") + gone + " --cancel", code);
        EXPECT_NE(code, 0);
        EXPECT_NE(said.find(std::string("no entry \"") + gone + "\" in control 19013"), std::string::npos) << said;
    }
    EXPECT_EQ(fileText(iniFile()), before);
}

}  // namespace
