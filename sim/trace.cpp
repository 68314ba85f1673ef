#include "sim/trace.h"

namespace sim {

Trace::~Trace() { Close(); }

bool Trace::OpenFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_file) std::fclose(m_file);
  m_file = std::fopen(path.c_str(), "ab");
  m_enabled = m_file != nullptr || static_cast<bool>(m_callback);
  return m_file != nullptr;
}

void Trace::SetCallback(Callback callback) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_callback = std::move(callback);
  m_enabled = m_file != nullptr || static_cast<bool>(m_callback);
}

void Trace::Close() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  m_callback = nullptr;
  m_enabled = false;
}

void Trace::Write(const std::string& line) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_file) {
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fwrite("\r\n", 1, 2, m_file);
    std::fflush(m_file);
  }
  if (m_callback) m_callback(line);
}

}  // namespace sim
