#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "drawing_fixtures.h"

namespace {

namespace fs = std::filesystem;
using drawing_fixtures::FileText;
using drawing_fixtures::Read;
using drawing_fixtures::WelleText;

class SaveDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dxf_save_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    drawing_ = Read(WelleText());
    ASSERT_TRUE(drawing_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  size_t FilesInFolder() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }
  static void Put(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

  fs::path folder_;
  std::unique_ptr<dxf::Drawing> drawing_;
};

TEST_F(SaveDrawing, WritesTheDrawingAndLeavesNoTemporaryFile) {
  const fs::path target = folder_ / "Kopie.dxf";
  std::string error;
  ASSERT_TRUE(dxf::SaveDrawing(*drawing_, target.string(), false, error)) << error;
  EXPECT_EQ(FileText(target.string()), WelleText());
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(SaveDrawing, KeepsThePreviousFileAsBak) {
  const fs::path target = folder_ / "Welle.dxf";
  Put(target, "vorher");
  Put(folder_ / "Welle.bak", "ganz alt");
  std::string error;
  ASSERT_TRUE(dxf::SaveDrawing(*drawing_, target.string(), true, error)) << error;
  EXPECT_EQ(FileText(target.string()), WelleText());
  EXPECT_EQ(FileText((folder_ / "Welle.bak").string()), "vorher");
  EXPECT_EQ(dxf::BackupPathOf("/a/b/Welle.dxf"), "/a/b/Welle.bak");
  EXPECT_EQ(dxf::BackupPathOf("Welle"), "Welle.bak");
}

TEST_F(SaveDrawing, AFailedSaveLeavesTheOldFileWholeAndSaysWhy) {
  std::string error;
  EXPECT_FALSE(dxf::SaveDrawing(*drawing_, (folder_ / "fehlt" / "x.dxf").string(), false, error));
  EXPECT_NE(error.find("kann nicht angelegt werden"), std::string::npos) << error;
  // A folder in the way of the target: the rename fails, nothing else changes.
  fs::create_directory(folder_ / "Ordner.dxf");
  Put(folder_ / "Ordner.dxf" / "inhalt", "bleibt");
  error.clear();
  EXPECT_FALSE(dxf::SaveDrawing(*drawing_, (folder_ / "Ordner.dxf").string(), false, error));
  EXPECT_NE(error.find("kann nicht ersetzt werden"), std::string::npos) << error;
  EXPECT_EQ(FileText((folder_ / "Ordner.dxf" / "inhalt").string()), "bleibt");
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(SaveDrawing, ReadingAMissingOrDamagedFileSaysWhy) {
  dxf::ReadResult missing = dxf::ReadDrawingFile((folder_ / "nicht.dxf").string());
  EXPECT_FALSE(missing.drawing);
  EXPECT_NE(missing.reason.find("Datei kann nicht geöffnet werden"), std::string::npos);
  EXPECT_EQ(dxf::ReadDrawingFile(folder_.string()).reason, "ist ein Ordner, keine Datei");
  const fs::path truncated = folder_ / "kaputt.dxf";
  Put(truncated, WelleText().substr(0, 20000));
  dxf::ReadResult damaged = dxf::ReadDrawingFile(truncated.string());
  EXPECT_FALSE(damaged.drawing);
  EXPECT_GT(damaged.line, 1000);
  EXPECT_NE(damaged.reason.find("Datei endet"), std::string::npos) << damaged.reason;
}

}  // namespace
