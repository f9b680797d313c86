// The settings file byte for byte: defaults, round trips, short files and saves that fail.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../metrics/test_machine.h"
#include "kernel/doscalls.h"
#include "private_mounts.h"
#include "settings/library_files.h"
#include "settings/settings.h"
#include "testclass/odd_files.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A settings file assembled field by field, integers little-endian.
class FileImage {
 public:
  FileImage& Raw(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
    return *this;
  }
  FileImage& U32(std::uint32_t v) { return Le(v, 4); }
  FileImage& U16(std::uint16_t v) { return Le(v, 2); }
  FileImage& Text(const std::string& text) {
    Bytes field(SETTINGS_TEXT_SIZE, 0);
    std::memcpy(field.data(), text.data(), std::min(text.size(), field.size()));
    bytes_.insert(bytes_.end(), field.begin(), field.end());
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  FileImage& Le(std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  Bytes bytes_;
};

Bytes DefaultFile() {
  return FileImage()
      .Raw("qxt", 4)
      .U32(3)
      .U16(0)
      .U32(548)
      .U32(SHOW_CLOCK | SHOW_SECONDS)
      .U32(2)
      .U32(30)
      .U32(0)
      .U32(0)
      .Text("")
      .Text("")
      .bytes();
}

// Another release's header, every field off its default, and bytes after the texts' zeros.
Bytes ForeignFile() {
  std::string mailFile = "c:\\mail\\inbox";
  mailFile += '\0';
  mailFile += "old leftovers";
  return FileImage()
      .Raw("abc", 4)
      .U32(7)
      .U16(0x1234)
      .U32(999)
      .U32(0x80000F31)
      .U32(5)
      .U32(0)
      .U32(0xFFFFFFFF)
      .U32(1765000000)
      .Text(mailFile)
      .Text("c:\\apps\\reader.exe")
      .bytes();
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsForTest();
    machine_.WriteFile('c', "Tools/placeholder", "");
    machine_.Use({{.letter = 'c'}});
    SetLibraryPath("C:\\TOOLS\\WPLUMARS.DLL");
  }
  void TearDown() override { ResetSettingsForTest(); }

  static void SetLibraryPath(const char* path) { SetClassFilePath(path); }
  std::filesystem::path SettingsFile() const {
    return machine_.DriveDir('c') / "Tools/wplumars.cfg";
  }
  std::filesystem::path TemporaryFile() const {
    return machine_.DriveDir('c') / "Tools/wplumars.cfg.tmp";
  }
  void WriteSettingsFile(const Bytes& bytes) const {
    std::ofstream(SettingsFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  Bytes ReadSettingsFile() const {
    std::ifstream in(SettingsFile(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  TestMachine machine_;
};

TEST_F(SettingsFileTest, WithoutAFileTheDefaultsAreLoadedAndSaved) {
  const LoadedSettings loaded = LoadSettings();
  EXPECT_EQ(CompanionFiles.classFilePath, "C:\\TOOLS\\WPLUMARS.DLL") << "the registered path stays";
  EXPECT_EQ(CompanionFiles.settings, "C:\\TOOLS\\wplumars.cfg");
  EXPECT_EQ(Settings.flags.load(), SHOW_CLOCK | SHOW_SECONDS);
  EXPECT_EQ(Settings.mailLoopMinutes.load(), 30);
  EXPECT_EQ(loaded.mailStartDelay, 120000u);
  EXPECT_TRUE(loaded.clockWindowShown);
  EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "the load creates nothing";

  SaveSettings();
  EXPECT_EQ(ReadSettingsFile(), DefaultFile());
  EXPECT_FALSE(std::filesystem::exists(TemporaryFile()));

  // Changes made in memory are what the next save writes.
  Settings.mailSeenSize.store(1234);
  SaveSettings();
  Bytes expected = DefaultFile();
  expected[26] = 0xD2;
  expected[27] = 0x04;
  EXPECT_EQ(ReadSettingsFile(), expected);
}

TEST_F(SettingsFileTest, WithoutALibraryPathNothingIsWritten) {
  SetLibraryPath("");
  LoadSettings();
  ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir("c:\\"), NO_ERROR);
  // A user's file that happens to carry the temporary suffix's name must survive.
  std::ofstream(machine_.DriveDir('c') / ".tmp") << "keep";
  SaveSettings();
  std::ifstream kept(machine_.DriveDir('c') / ".tmp");
  std::string content;
  kept >> content;
  EXPECT_EQ(content, "keep");
}

TEST_F(SettingsFileTest, ARecordFromAnotherReleaseComesBackByteForByte) {
  WriteSettingsFile(ForeignFile());
  const LoadedSettings loaded = LoadSettings();
  EXPECT_EQ(std::string(Settings.signature), "abc");
  EXPECT_EQ(Settings.version, 7u);
  EXPECT_EQ(Settings.revision, 0x1234);
  EXPECT_EQ(Settings.recordSize, 999u);
  EXPECT_EQ(Settings.mailSeenSize.load(), -1);
  EXPECT_STREQ(Settings.mailFile, "c:\\mail\\inbox");
  EXPECT_STREQ(Settings.mailReader, "c:\\apps\\reader.exe");
  EXPECT_EQ(loaded.mailStartDelay, 300000u);

  std::filesystem::remove(SettingsFile());
  SaveSettings();
  EXPECT_EQ(ReadSettingsFile(), ForeignFile());
}

TEST_F(SettingsFileTest, DerivedValuesFollowTheLoadedRecord) {
  const struct {
    ULONG flags;
    LONG delayMinutes;
    bool clockWindowShown;
    ULONG mailStartDelay;
  } cases[] = {
      {SHOW_CLOCK, 2, true, 120000},         {WATCH_MAIL, 0, true, 0},
      {SHOW_SECONDS, 1, false, 60000},       {0, 3, false, 180000},
      {START_READER, -1, false, 0xFFFF15A0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    ResetSettingsForTest();
    SetLibraryPath("C:\\TOOLS\\WPLUMARS.DLL");
    Bytes file = DefaultFile();
    std::memcpy(&file[14], &c.flags, 4);
    std::memcpy(&file[18], &c.delayMinutes, 4);
    WriteSettingsFile(file);
    const LoadedSettings loaded = LoadSettings();
    EXPECT_EQ(loaded.clockWindowShown, c.clockWindowShown);
    EXPECT_EQ(loaded.mailStartDelay, c.mailStartDelay);
  }
}

TEST_F(SettingsFileTest, AShortFileSetsOnlyTheFieldsItHolds) {
  // The header and the flags, and half of the delay.
  Bytes file = DefaultFile();
  file[14] = WATCH_MAIL;
  file[18] = 9;
  file.resize(20);
  WriteSettingsFile(file);
  const LoadedSettings loaded = LoadSettings();
  EXPECT_STREQ(Settings.signature, "qxt");
  EXPECT_EQ(Settings.recordSize, 548u);
  EXPECT_EQ(Settings.flags.load(), WATCH_MAIL);
  EXPECT_EQ(Settings.mailDelayMinutes.load(), 0);
  EXPECT_EQ(Settings.mailLoopMinutes.load(), 0);
  EXPECT_STREQ(Settings.mailFile, "");
  EXPECT_TRUE(loaded.clockWindowShown);
}

TEST_F(SettingsFileTest, AnEmptyFileLeavesTheEmptyRecord) {
  WriteSettingsFile({});
  const LoadedSettings loaded = LoadSettings();
  EXPECT_EQ(Settings.version, 0u);
  EXPECT_EQ(Settings.flags.load(), 0u);
  EXPECT_EQ(Settings.mailLoopMinutes.load(), 0);
  EXPECT_EQ(loaded.mailStartDelay, 0u);
  EXPECT_FALSE(loaded.clockWindowShown);
}

TEST_F(SettingsFileTest, ATextWithoutItsZeroKeepsItsFirst255Characters) {
  Bytes file = DefaultFile();
  std::memset(&file[34], 'm', SETTINGS_TEXT_SIZE);
  WriteSettingsFile(file);
  LoadSettings();
  EXPECT_EQ(std::string(Settings.mailFile), std::string(255, 'm'));
  EXPECT_STREQ(Settings.mailReader, "");
}

// A save that fails leaves the previous file exactly as it was, and no temporary file; where no
// temporary file can be made but the file itself can be written, the file is rewritten in place.
class FailedSaveTest : public SettingsFileTest {
 protected:
  void SetUp() override {
    SettingsFileTest::SetUp();
    WriteSettingsFile(ForeignFile());
    LoadSettings();
    Settings.mailSeenSize.store(42);
  }
  void ExpectPreviousFileKept() {
    // A temporary file moved over it would be the endless /dev/full.
    ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(SettingsFile())));
    EXPECT_EQ(ReadSettingsFile(), ForeignFile());
    EXPECT_EQ(Settings.mailSeenSize.load(), 42) << "the record in memory is kept";
  }
  static Bytes NewFile() {
    Bytes bytes = ForeignFile();
    bytes[26] = 42;
    bytes[27] = bytes[28] = bytes[29] = 0;
    return bytes;
  }
  std::string Folder() const { return SettingsFile().parent_path().string(); }
};

// A temporary file of an interrupted save, or a link that someone put in its place, is removed
// and made afresh: the save never writes through it.
TEST_F(FailedSaveTest, ATemporaryFileLeftBehindIsMadeAfreshNeverWrittenThrough) {
  machine_.WriteFile('c', "Elsewhere/victim", "untouched");
  std::filesystem::create_symlink(machine_.DriveDir('c') / "Elsewhere/victim", TemporaryFile());
  EXPECT_TRUE(SaveSettings());
  EXPECT_EQ(ReadSettingsFile(), NewFile());
  std::ifstream victim(machine_.DriveDir('c') / "Elsewhere/victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "untouched");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(TemporaryFile())));
}

TEST_F(FailedSaveTest, ATemporaryFileThatCannotBeMadeLetsTheFileBeRewrittenInPlace) {
  std::filesystem::create_directory(TemporaryFile());
  EXPECT_TRUE(SaveSettings());
  EXPECT_EQ(ReadSettingsFile(), NewFile());
  EXPECT_TRUE(std::filesystem::is_directory(TemporaryFile())) << "nothing of another's is removed";
}

TEST_F(FailedSaveTest, AFolderThatCannotBeWrittenByPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser; see below";
  std::filesystem::permissions(Folder(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  const bool saved = SaveSettings();
  std::filesystem::permissions(Folder(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EXPECT_TRUE(saved);
  EXPECT_EQ(ReadSettingsFile(), NewFile());
  EXPECT_FALSE(std::filesystem::exists(TemporaryFile()));
}

// The same failures made with mounts, which bind the superuser as well.
class FailedSaveOnMountsTest : public FailedSaveTest {
 protected:
  void SetUp() override {
    const std::string why = private_mounts::EnterOwnMountNamespace();
    if (!why.empty()) GTEST_SKIP() << "cannot test failing file systems here: " << why;
    FailedSaveTest::SetUp();
  }
  private_mounts::Mounts mounts_;
};

TEST_F(FailedSaveOnMountsTest, AFullFileSystemKeepsThePreviousFile) {
  ASSERT_EQ(mounts_.SmallFileSystem(Folder(), 64 * 1024), "");
  WriteSettingsFile(ForeignFile());
  {
    // Fill what is left.
    std::ofstream filler(SettingsFile().parent_path() / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<long>(block.size())) && filler.flush()) {
    }
  }
  EXPECT_FALSE(SaveSettings());
  ExpectPreviousFileKept();
  EXPECT_FALSE(std::filesystem::exists(TemporaryFile()));
}

TEST_F(FailedSaveOnMountsTest, AReadOnlyFolderWithAWritableFileIsRewrittenInPlace) {
  ASSERT_EQ(mounts_.Bind(SettingsFile().string(), false), "");
  ASSERT_EQ(mounts_.Bind(Folder(), true), "");
  EXPECT_TRUE(SaveSettings());
  EXPECT_EQ(ReadSettingsFile(), NewFile());
  EXPECT_FALSE(std::filesystem::exists(TemporaryFile()));
}

TEST_F(FailedSaveOnMountsTest, AReadOnlyFileSystemFailsAndKeepsThePreviousFile) {
  ASSERT_EQ(mounts_.Bind(Folder(), true), "");
  EXPECT_FALSE(SaveSettings());
  ExpectPreviousFileKept();
}

TEST_F(SettingsFileTest, ASaveWritesThroughASymbolicLinkToItsTarget) {
  // The settings file lives in another folder; the link beside the library stays a link.
  const Bytes foreign = ForeignFile();
  machine_.WriteFile('c', "Shared/lumaris.cfg", std::string(foreign.begin(), foreign.end()));
  std::filesystem::create_symlink("../Shared/lumaris.cfg", SettingsFile());
  // A folder that only its owner, this user, can write: nobody else could have put the link.
  std::filesystem::permissions(SettingsFile().parent_path(), std::filesystem::perms(0755));
  LoadSettings();
  Settings.mailSeenSize.store(0);
  EXPECT_TRUE(SaveSettings());
  ASSERT_TRUE(std::filesystem::is_symlink(SettingsFile()));
  Bytes expected = foreign;
  std::fill(expected.begin() + 26, expected.begin() + 30, 0);
  EXPECT_EQ(ReadSettingsFile(), expected);
  EXPECT_FALSE(std::filesystem::exists(TemporaryFile()));
  EXPECT_FALSE(std::filesystem::exists(machine_.DriveDir('c') / "Shared/lumaris.cfg.tmp"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine_.DriveDir('c') / "Shared"),
                          std::filesystem::directory_iterator()),
            1);
}

// The settings file is the one beside the library, in the library's own folder as it was
// registered. A folder of the same name in another case, which someone else may have made beside
// a shared folder, is neither read nor written.
TEST_F(SettingsFileTest, TheFileIsTheOneInTheLibrarysOwnFolderWhateverItsCase) {
  const Bytes foreign = ForeignFile();
  machine_.WriteFile('c', "Shared/Lumaris/placeholder", "");
  machine_.WriteFile('c', "Shared/lumaris/wplumars.cfg",
                     std::string(foreign.begin(), foreign.end()));
  SetLibraryPath("C:\\Shared\\Lumaris\\WPLUMARS.DLL");
  LoadSettings();
  EXPECT_EQ(CompanionFiles.settings, "C:\\Shared\\Lumaris\\wplumars.cfg");
  EXPECT_EQ(Settings.mailLoopMinutes.load(), 30) << "the defaults, not the other folder's file";
  EXPECT_TRUE(SaveSettings());
  EXPECT_TRUE(std::filesystem::exists(machine_.DriveDir('c') / "Shared/Lumaris/wplumars.cfg"));
  std::ifstream other(machine_.DriveDir('c') / "Shared/lumaris/wplumars.cfg", std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(other), {}), foreign);
}

// A link in a folder that others can write, or that belongs to another user, may have been put
// there to make the save overwrite a file of that user's choosing: the save is refused, says so,
// and leaves the link and the file it leads to as they were.
TEST_F(SettingsFileTest, ASaveRefusesALinkThatSomeoneElseCouldHavePut) {
  const struct {
    const char* name;
    mode_t folderMode;
    bool otherOwner;
  } cases[] = {
      {"a folder the group can write", 0775, false},
      {"a folder all can write, with the sticky bit", 01777, false},
      {"another user's folder", 0755, true},
  };
  const std::filesystem::path folder = SettingsFile().parent_path();
  const std::filesystem::path victim = machine_.DriveDir('c') / "Private/victim";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.otherOwner && geteuid() != 0) continue;
    machine_.WriteFile('c', "Private/victim", "victim's own");
    std::filesystem::remove(SettingsFile());
    std::filesystem::create_symlink(victim, SettingsFile());
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    if (c.otherOwner) {
      ASSERT_EQ(chown(folder.c_str(), 4242, 4242), 0);
    }
    LoadSettings();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveSettings());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("C:\\TOOLS\\wplumars.cfg is a symbolic link"), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::is_symlink(SettingsFile()));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "victim's own");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(TemporaryFile())));
    ASSERT_EQ(chown(folder.c_str(), geteuid(), getegid()), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  }
}

// A FIFO in the settings file's place would hold the first attach for ever, a sparse file of
// terabytes would be asked for in memory: either is refused, named on standard error, and the
// defaults are loaded.
TEST_F(SettingsFileTest, AFileThatIsNotRegularOrIsHugeLeavesTheDefaults) {
  for (const testing_files::OddFile& odd : testing_files::kOddFiles) {
    SCOPED_TRACE(odd.name);
    ResetSettingsForTest();
    SetLibraryPath("C:\\TOOLS\\WPLUMARS.DLL");
    if (!odd.make(SettingsFile().string())) continue;
    testing::internal::CaptureStderr();
    LoadSettings();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(SettingsFile().string() + ": "), std::string::npos) << said;
    EXPECT_EQ(Settings.flags.load(), SHOW_CLOCK | SHOW_SECONDS);
    EXPECT_EQ(Settings.mailLoopMinutes.load(), 30);
  }
}

// Only the library's name is lower-cased and given the companion's extension; its folder is kept
// as registered, and so is the registered path itself.
TEST(LibraryFiles, LieInTheLibrarysFolderAsRegistered) {
  const std::string tooLong = "c:\\" + std::string(CLASS_FILE_PATH_SIZE, 'x') + "\\wplumars.dll";
  const std::string longest =
      "c:\\" + std::string(CLASS_FILE_PATH_SIZE - 17, 'x') + "\\wplumars.dll";
  const std::string longestFolder = longest.substr(0, longest.size() - 13);
  const struct {
    std::string library;
    LibraryFiles files;  // classFilePath left out: the library's path when `kept`
    bool kept;
  } cases[] = {
      {"C:\\TOOLS\\WPLUMARS.DLL",
       {"", "C:\\TOOLS", "C:\\TOOLS\\wplumars.cfg", "C:\\TOOLS\\wplumars.flm",
        "C:\\TOOLS\\wplumars.hlp"},
       true},
      {"c:\\Srv\\Shared\\Lumaris\\WpLumars.Dll",
       {"", "c:\\Srv\\Shared\\Lumaris", "c:\\Srv\\Shared\\Lumaris\\wplumars.cfg",
        "c:\\Srv\\Shared\\Lumaris\\wplumars.flm", "c:\\Srv\\Shared\\Lumaris\\wplumars.hlp"},
       true},
      {"d:/Home/Lumaris/wplumars.dll",
       {"", "d:/Home/Lumaris", "d:/Home/Lumaris/wplumars.cfg", "d:/Home/Lumaris/wplumars.flm",
        "d:/Home/Lumaris/wplumars.hlp"},
       true},
      {"c:\\wplumars.dll",
       {"", "c:\\", "c:\\wplumars.cfg", "c:\\wplumars.flm", "c:\\wplumars.hlp"},
       true},
      {"WPLUMARS.DLL", {"", "", "wplumars.cfg", "wplumars.flm", "wplumars.hlp"}, true},
      {longest,
       {"", longestFolder, longestFolder + "\\wplumars.cfg", longestFolder + "\\wplumars.flm",
        longestFolder + "\\wplumars.hlp"},
       true},
      // A name shorter than an extension has no companions; the path is kept all the same.
      {"c:\\x\\ab", {}, true},
      // A shortened path would name some other file.
      {tooLong, {}, false},
      {"", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library.substr(0, 40));
    const LibraryFiles files = LibraryFilesOf(c.library);
    EXPECT_EQ(files.classFilePath, c.kept ? c.library : "");
    EXPECT_EQ(files.folder, c.files.folder);
    EXPECT_EQ(files.settings, c.files.settings);
    EXPECT_EQ(files.animation, c.files.animation);
    EXPECT_EQ(files.help, c.files.help);
  }
}

}  // namespace
