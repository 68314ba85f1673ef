// A fresh temporary folder for one test, removed afterwards.
#pragma once
#include <string>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  // Path of a file inside the folder.
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  // Writes a file (relative name, folders created) byte for byte.
  void Write(const std::string& name, const std::string& content) const;
  // Reads a file byte for byte; empty when missing.
  std::string Read(const std::string& name) const;

 private:
  std::string m_path;
};

}  // namespace testsupport
