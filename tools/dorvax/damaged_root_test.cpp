// `dorvax` on machine roots that something went wrong with: a mistyped root,
// a damaged or busy registry store, package files missing or cut short, an
// output that cannot be written, debris of killed runs. Each case answers
// one line naming what is wrong and leaves the output and the root as they were.
#include <dx/paths.h>
#include <dxtest/root.h>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

std::string dorvax() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

// Runs the program through the shell; its status and what it said. A file
// size limit (bytes) is set for the program when given.
std::string run(const std::string& arguments, int& status, rlim_t fileSizeLimit = 0) {
    std::string command = dorvax() + " " + arguments + " 2>&1";
    int pipes[2];
    if (pipe(pipes) != 0) return status = -1, std::string();
    pid_t child = fork();
    if (child == 0) {
        dup2(pipes[1], 1);
        close(pipes[0]);
        if (fileSizeLimit) {
            rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipes[1]);
    std::string output;
    char buffer[512];
    while (true) {
        ssize_t n = read(pipes[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<size_t>(n));
    }
    close(pipes[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return output;
}

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> namesIn(const fs::path& directory) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One line, starting "dorvax: ", holding every part.
void expectOneLine(const std::string& said, std::initializer_list<std::string> parts) {
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("dorvax: ", 0), 0u) << said;
    for (const std::string& part : parts) EXPECT_NE(said.find(part), std::string::npos) << "'" << part << "' in: " << said;
}

// One installed root for the whole suite; each test puts back what it damaged.
class DamagedRoot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = new dxtest::MachineRoot;
        int status = 0;
        std::string said = run("install --root '" + root->path().string() + "'", status);
        ASSERT_EQ(status, 0) << said;
    }
    static void TearDownTestSuite() {
        delete root;
        root = nullptr;
    }
    void SetUp() override {
        out = root->path() / "out";
        fs::create_directories(out);
        output = out / "job.prn";
        writeFile(output, "the good old job");
    }
    void TearDown() override { fs::remove_all(out); }

    static std::string rootArgument() { return "--root '" + root->path().string() + "'"; }
    std::string print(int& status, rlim_t limit = 0) {
        return run(rootArgument() + " print --output '" + output.string() + "'", status, limit);
    }
    static fs::path driverFile(const std::string& name) { return root->driverDirectory() / name; }
    static fs::path tempDirectory() { return *dx::hostPath(dx::kTempDirectory); }

    // The output as it was and no job left in the temp directory.
    void expectNothingChanged() {
        EXPECT_EQ(fileBytes(output), "the good old job");
        EXPECT_EQ(namesIn(out), std::vector<std::string>{"job.prn"});
        EXPECT_EQ(namesIn(tempDirectory()), std::vector<std::string>{});
    }

    static dxtest::MachineRoot* root;
    fs::path out, output;
};

dxtest::MachineRoot* DamagedRoot::root = nullptr;

TEST_F(DamagedRoot, APrintIntoAFileGivesTheWholeJob) {
    int status = 0;
    std::string said = print(status);
    ASSERT_EQ(status, 0) << said;
    std::string job = fileBytes(output);
    EXPECT_EQ(job.rfind("\x1b%-12345X", 0), 0u);
    EXPECT_NE(job.find("%%EOF"), std::string::npos);
    EXPECT_EQ(namesIn(out), std::vector<std::string>{"job.prn"});
    EXPECT_EQ(namesIn(tempDirectory()), std::vector<std::string>{});
}

TEST_F(DamagedRoot, AMistypedRootIsRefusedAndNotMade) {
    fs::path typo = root->path().string() + "-typo";
    fs::path empty = root->path() / "empty";
    fs::create_directories(empty);
    for (const std::string& command : {std::string("printers"), std::string("files"), std::string("print")}) {
        int status = 0;
        std::string said = run(command + " --root '" + typo.string() + "'", status);
        EXPECT_EQ(status, 1) << command;
        expectOneLine(said, {"\"" + typo.string() + "\" holds no installed package", "dorvax install --root"});
        EXPECT_FALSE(fs::exists(typo)) << command;
        said = run(command + " --root '" + empty.string() + "'", status);
        EXPECT_EQ(status, 1) << command;
        expectOneLine(said, {"holds no installed package"});
        EXPECT_EQ(namesIn(empty), std::vector<std::string>{}) << command;
    }
    fs::remove(empty);
}

TEST_F(DamagedRoot, OutputIntoAMissingDirectoryOrADirectoryIsRefusedByName) {
    int status = 0;
    std::string said = run(rootArgument() + " print --output '" + (out / "nowhere" / "job.prn").string() + "'", status);
    EXPECT_EQ(status, 1);
    expectOneLine(said, {"the output's directory \"" + (out / "nowhere").string() + "\" does not exist"});
    said = run(rootArgument() + " print --output '" + out.string() + "'", status);
    EXPECT_EQ(status, 1);
    expectOneLine(said, {"the output \"" + out.string() + "\" is a directory"});
    expectNothingChanged();
}

TEST_F(DamagedRoot, AnOutOfRangeValueSaysSo) {
    int status = 0;
    std::string said = run(rootArgument() + " print --output '" + output.string() + "' --set dmCopies=32768", status);
    EXPECT_EQ(status, 1);
    expectOneLine(said, {"dmCopies: \"32768\" is out of range (-32768 to 32767)"});
    expectNothingChanged();
}

TEST_F(DamagedRoot, AFullDiskKeepsTheOldOutputAndSaysSo) {
    int status = 0;
    std::string said = print(status, 16 * 1024);
    EXPECT_EQ(status, 1) << said;
    // The registry's files meet the limit first: the job never starts, and the user hears why.
    expectOneLine(said, {"cannot write the registry store: There is not enough space on the disk (error 112)"});
    expectNothingChanged();
}

TEST_F(DamagedRoot, JobsThatKilledRunsLeftInTheTempDirectoryAreRemoved) {
    fs::create_directories(tempDirectory());
    // A process id far above any in use: the run that left this is gone.
    writeFile(tempDirectory() / "dorvax-print-999999999.prn", "a killed run's job");
    writeFile(tempDirectory() / "other.tmp", "not ours");
    int status = 0;
    std::string said = print(status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(namesIn(tempDirectory()), std::vector<std::string>{"other.tmp"});
    fs::remove(tempDirectory() / "other.tmp");
}

struct FileDamage {
    const char* file;
    std::ptrdiff_t keep;  // bytes kept; -1: the file removed
    const char* said;
    const char* before = "printing failed: ";  // what the line says first
};

TEST_F(DamagedRoot, AMissingOrCutPackageFileIsNamedAndNothingIsPrinted) {
    const FileDamage damages[] = {
        {"dorvaxl.dll", -1, "DORVAXL.DLL is missing"},
        {"dorvaxk.dll", -1, "DORVAXK.DLL is missing"},
        {"dorvaxp.dll", -1, "DORVAXP.DLL is missing"},
        {"dorvaxk.dll", 100000, "DORVAXK.DLL is damaged"},
        {"dorvaxk.dll", 4096, "DORVAXK.DLL is damaged"},
        {"dorvaxp.dll", 1000, "DORVAXP.DLL is damaged"},
        {"dorvaxk.dll", 0, "DORVAXK.DLL is damaged"},
        // Without the interface DLL the printer's settings cannot be read.
        {"dorvaxu.dll", -1, "DORVAXU.DLL is missing", "the printer's settings cannot be read: The request is not supported (error 50): "},
    };
    for (const FileDamage& damage : damages) {
        fs::path file = driverFile(damage.file);
        std::string sound = fileBytes(file);
        // The sound file is longer than any cut made of it.
        ASSERT_GT(sound.size(), damage.keep < 0 ? 0u : static_cast<size_t>(damage.keep)) << damage.file;
        std::string left;
        if (damage.keep < 0) fs::remove(file);
        else writeFile(file, left = sound.substr(0, static_cast<size_t>(damage.keep)));
        int status = 0;
        std::string said = print(status);
        EXPECT_EQ(status, 1) << damage.said;
        expectOneLine(said, {std::string(damage.before) + "the package file ", damage.said, "dorvax install"});
        expectNothingChanged();
        if (damage.keep >= 0) {
            EXPECT_EQ(fileBytes(file), left) << damage.said;
        }
        writeFile(file, sound);
    }
}

// Four pages a side need the recorder and the player: without either the
// layout cannot be made, which the user hears with the file's name, and no
// journal is left. The repair puts the file back.
TEST_F(DamagedRoot, ALayoutWithoutItsRecorderOrPlayerNamesTheFileAndLeavesNoJournal) {
    const std::pair<const char*, const char*> removed[] = {
        {"dorvaxj.dll", "DORVAXJ.DLL is missing"},
        {"dorvaxq.exe", "DORVAXQ.EXE is missing"},
    };
    const std::string fourUp = " --set iJFOption=1 --set iMultiImage=2";
    for (const auto& [file, named] : removed) {
        const std::string sound = fileBytes(driverFile(file));
        ASSERT_FALSE(sound.empty()) << file;
        fs::remove(driverFile(file));
        int status = 0;
        std::string said = run(rootArgument() + " print --output '" + output.string() + "'" + fourUp, status);
        EXPECT_EQ(status, 1) << said;
        expectOneLine(said, {"cannot print the layout asked for: the package file ", named, "dorvax install"});
        expectNothingChanged();
        said = run("install --repair " + rootArgument(), status);
        EXPECT_EQ(status, 0) << said;
        EXPECT_EQ(fileBytes(driverFile(file)), sound) << "the repair puts " << file << " back";
        said = run(rootArgument() + " print --output '" + output.string() + "'" + fourUp, status);
        EXPECT_EQ(status, 0) << said;
        EXPECT_NE(said.find("by the journal player"), std::string::npos) << said;
        writeFile(output, "the good old job");
    }
}

// The sheet without its interface DLL names the file as the print does.
TEST_F(DamagedRoot, ASheetWithoutItsInterfaceDllNamesTheFile) {
    const fs::path file = driverFile("dorvaxu.dll");
    const std::string sound = fileBytes(file);
    fs::remove(file);
    int status = 0;
    const std::string said = run(rootArgument() + " sheet --output '" + (out / "sheet").string() + "'", status);
    writeFile(file, sound);
    EXPECT_EQ(status, 1);
    expectOneLine(said, {"the printer's interface DLL answers no settings (the package file ", "DORVAXU.DLL is missing",
                         "dorvax install"});
    expectNothingChanged();
}

// A journalled job (pages in reverse order) whose player cannot be started
// prints nothing: the job fails naming the player's file, and its journal
// is not left in TEMP.
TEST_F(DamagedRoot, AJournalledJobWithoutItsPlayerFailsAndLeavesNoJournal) {
    const fs::path file = driverFile("dorvaxq.exe");
    const std::string sound = fileBytes(file);
    ASSERT_FALSE(sound.empty());
    fs::remove(file);
    int status = 0;
    const std::string said = run(rootArgument() + " print --output '" + output.string() + "' --set iPrnOrder=1", status);
    writeFile(file, sound);
    fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(status, 1) << said;
    expectOneLine(said, {"printing failed: the journal player ", "could not be started",
                         "the package file ", "DORVAXQ.EXE is missing", "dorvax install"});
    expectNothingChanged();
}

TEST_F(DamagedRoot, ABusyStoreSaysTheRootIsBusy) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((root->path() / "registry.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    int status = 0;
    auto start = std::chrono::steady_clock::now();
    std::string said = print(status);
    auto waited = std::chrono::steady_clock::now() - start;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(status, 1);
    expectOneLine(said, {"cannot write the registry store: the machine root is busy"});
    // One wait of the registry's (5 s), not one for each of the job's many writes; the margin
    // covers a start-up slowed by sanitizers on a loaded machine.
    EXPECT_LT(waited, std::chrono::seconds(20));
    expectNothingChanged();
}

// Last of the suite: the store it damages is replaced by the repair.
TEST_F(DamagedRoot, ADamagedStoreFailsEveryCommandUntilRepaired) {
    fs::path store = root->path() / "registry.db";
    for (const char* part : {"-wal", "-shm"}) fs::remove(store.string() + part);
    std::string damaged = fileBytes(store);
    for (size_t i = 0; i < damaged.size(); ++i) damaged[i] = static_cast<char>(i * 7919 % 251);
    writeFile(store, damaged);
    for (const std::string& command : {std::string("printers"), std::string("install"),
                                       std::string("print --output '" + output.string() + "'")}) {
        int status = 0;
        std::string said = run(rootArgument() + " " + command, status);
        EXPECT_EQ(status, 1) << command;
        expectOneLine(said, {"the registry store " + store.string() + " of the machine root is damaged",
                             "The registry is corrupted", "dorvax install --repair --root " + root->path().string()});
        EXPECT_EQ(fileBytes(store), damaged) << command;
    }
    expectNothingChanged();

    int status = 0;
    std::string said = run("install --repair " + rootArgument(), status);
    ASSERT_EQ(status, 0) << said;
    EXPECT_NE(said.find("kept the damaged registry store as " + store.string() + ".damaged-"), std::string::npos) << said;
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(root->path()))
        if (entry.path().filename().string().rfind("registry.db.damaged-", 0) == 0) kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(fileBytes(kept[0]), damaged);
    std::string listing = run("printers " + rootArgument(), status);
    EXPECT_EQ(status, 0) << listing;
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 20) << listing;
    said = print(status);
    EXPECT_EQ(status, 0) << said;
}

}  // namespace
