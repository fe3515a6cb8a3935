#pragma once
// A fresh folder for each test of the file writing, with helpers to put and read files.
// Disarms any file fault the test left armed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "os/file_calls.h"
#include "temp_folder.h"

class TempFolderTest : public ::testing::Test {
 protected:
  void TearDown() override { os::file::DisarmFileFault(); }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  TempFolder folder_{"file_writing"};
  const std::filesystem::path dir_ = folder_.Path();
};
