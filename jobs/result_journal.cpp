#include "jobs/result_journal.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <set>

#include "drive/station_utils.h"
#include "drive/unrecorded_results.h"
#include "jobs/run_logs.h"
#include "platform/file_attributes.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/kill_point.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/profile_text.h"
#include "platform/win_error.h"

namespace resultjournal {

namespace {

using Kind = Change::Kind;

// ---- The journal's lines ---------------------------------------------------------------------
// Record: "R", id, file count, per file its path and change count and per change kind, section,
// key, value, delta, base; then a hash of all that. Mark: "M", id, file index, "." (a mark cut
// short by a kill lacks its end). Fields are tab-separated, with "\\", "\t", "\r", "\n" escaped.
// A last line without its line end was cut short and is left out.

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
  }
  return out;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t pos = 0;
  for (;;) {
    size_t tab = line.find('\t', pos);
    fields.push_back(line.substr(pos, tab == std::string_view::npos ? line.npos : tab - pos));
    if (tab == std::string_view::npos) break;
    pos = tab + 1;
  }
  return fields;
}

uint64_t Hash(std::string_view text) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

bool ParseInt64(std::string_view text, int64_t* value) {
  if (text.empty()) return false;
  std::string copy(text);
  char* end = nullptr;
  long long v = std::strtoll(copy.c_str(), &end, 10);
  if (!end || *end != '\0') return false;
  *value = v;
  return true;
}

std::string RecordLine(const std::string& id, const DriveRecord& record) {
  std::string body = "R\t" + Escape(id) + Format("\t%zu", record.files().size());
  for (const FileChange& file : record.files()) {
    body += "\t" + Escape(file.path) + Format("\t%zu", file.changes.size());
    for (const Change& c : file.changes) {
      body +=
          Format("\t%c\t", static_cast<char>(c.kind)) + Escape(c.section) + "\t" + Escape(c.key) +
          "\t" + Escape(c.value) +
          Format("\t%lld\t%lld", static_cast<long long>(c.delta), static_cast<long long>(c.base));
    }
  }
  return body + Format("\t%016llx\n", static_cast<unsigned long long>(Hash(body)));
}

std::string MarkLine(const std::string& id, size_t file) {
  return "M\t" + Escape(id) + Format("\t%zu\t.\n", file);
}

struct Entry {
  std::string id;
  std::string line;  // the record line as it stands in the journal, line end included
  DriveRecord record;
  std::vector<bool> marked;
  bool Complete() const {
    for (bool m : marked) {
      if (!m) return false;
    }
    return true;
  }
};

bool ParseRecord(std::string_view line, Entry* entry) {
  size_t lastTab = line.rfind('\t');
  if (lastTab == std::string_view::npos) return false;
  std::string_view body = line.substr(0, lastTab);
  if (Format("%016llx", static_cast<unsigned long long>(Hash(body))) != line.substr(lastTab + 1)) {
    return false;
  }
  std::vector<std::string_view> f = SplitFields(body);
  size_t at = 1;
  auto next = [&f, &at](std::string_view* out) {
    if (at >= f.size()) return false;
    *out = f[at++];
    return true;
  };
  std::string_view field;
  int64_t count = 0;
  if (!next(&field)) return false;
  entry->id = Unescape(field);
  if (!next(&field) || !ParseInt64(field, &count) || count < 0) return false;
  std::vector<FileChange>& files = entry->record.files();
  for (int64_t i = 0; i < count; ++i) {
    FileChange file;
    int64_t changes = 0;
    if (!next(&field)) return false;
    file.path = Unescape(field);
    if (!next(&field) || !ParseInt64(field, &changes) || changes < 0) return false;
    for (int64_t j = 0; j < changes; ++j) {
      Change c;
      std::string_view kind, section, key, value, delta, base;
      if (!next(&kind) || !next(&section) || !next(&key) || !next(&value) || !next(&delta) ||
          !next(&base) || kind.size() != 1 || !ParseInt64(delta, &c.delta) ||
          !ParseInt64(base, &c.base)) {
        return false;
      }
      c.kind = static_cast<Kind>(kind[0]);
      c.section = Unescape(section);
      c.key = Unescape(key);
      c.value = Unescape(value);
      file.changes.push_back(std::move(c));
    }
    files.push_back(std::move(file));
  }
  if (at != f.size()) return false;
  entry->marked.assign(files.size(), false);
  entry->line = std::string(line) + "\n";
  return true;
}

struct Journal {
  std::string host;
  std::vector<Entry> entries;
  std::string text;       // the file as read
  bool cutShort = false;  // the last line lacks its end
};

void Load(Journal* journal) {
  journal->entries.clear();
  journal->text.clear();
  journal->cutShort = false;
  if (!platform::ReadHostFile(journal->host, &journal->text)) return;
  const std::string& text = journal->text;
  journal->cutShort = !text.empty() && text.back() != '\n';
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) break;
    std::string_view line(text.data() + pos, nl - pos);
    pos = nl + 1;
    if (line.substr(0, 2) == "R\t") {
      Entry entry;
      if (ParseRecord(line, &entry)) journal->entries.push_back(std::move(entry));
    } else if (line.substr(0, 2) == "M\t") {
      std::vector<std::string_view> f = SplitFields(line);
      int64_t index = 0;
      if (f.size() != 4 || f[3] != "." || !ParseInt64(f[2], &index)) continue;
      std::string id = Unescape(f[1]);
      for (Entry& entry : journal->entries) {
        if (entry.id == id && index >= 0 && static_cast<size_t>(index) < entry.marked.size()) {
          entry.marked[static_cast<size_t>(index)] = true;
        }
      }
    }
  }
}

bool AppendLine(Journal* journal, std::string line) {
  // A line cut short by a kill ends here, so that the new one starts a line of its own.
  if (journal->cutShort) line = "\n" + line;
  platform::UniqueFile file(platform::OpenFile(journal->host, "ab"));
  if (!file || !platform::AppendWhole(file.get(), line.data(), line.size(), true)) return false;
  journal->cutShort = false;
  return true;
}

// Drops the records whose files all have them; the journal is replaced whole or removed.
void Drop(Journal* journal) {
  platform::KillPoint("result-drop");
  std::string kept;
  bool dropped = false;
  for (const Entry& entry : journal->entries) {
    if (entry.Complete()) {
      dropped = true;
      continue;
    }
    kept += entry.line;
    for (size_t i = 0; i < entry.marked.size(); ++i) {
      if (entry.marked[i]) kept += MarkLine(entry.id, i);
    }
  }
  if (kept.empty()) {
    if (!journal->text.empty() || dropped) platform::DeleteFile(journal->host);
  } else if (dropped) {
    platform::WriteHostFileAtomically(journal->host, kept, true);
  }
  std::vector<Entry> rest;
  for (Entry& entry : journal->entries) {
    if (!entry.Complete()) rest.push_back(std::move(entry));
  }
  journal->entries = std::move(rest);
}

// ---- Applying a part -------------------------------------------------------------------------

int64_t CounterIn(const std::string& text, const std::string& section, const std::string& key) {
  platform::ProfileData data = platform::ParseProfile(text);
  const platform::ProfileEntry* entry = data.Find(section, key);
  if (!entry) return 0;
  // Read as the INI layer reads an integer, as a signed 32-bit number.
  return static_cast<int32_t>(
      platform::ParseProfileInt(platform::UnquoteProfileValue(entry->value)));
}

std::string ChecksumText(const std::string& text) {
  return Format("%04x", runlogs::ComputeTextChecksum(text));
}

bool IsCsv(const FileChange& file) {
  return !file.changes.empty() && file.changes.front().kind == Kind::kCsvRow;
}

// Whether the text holds every change of the part already (applied before a kill took its
// mark). A part with nothing to tell by is never taken as done; its values are written again.
bool IniPartDone(const std::string& text, const FileChange& file) {
  bool told = false;
  for (const Change& c : file.changes) {
    switch (c.kind) {
      case Kind::kRecord:
        told = true;
        if (static_cast<int64_t>(platform::CountProfileRecords(text, c.section, c.key, c.value)) <=
            c.base) {
          return false;
        }
        break;
      case Kind::kCounter:
        if (c.delta == 0) break;
        told = true;
        if (CounterIn(text, c.section, c.key) < c.base) return false;
        break;
      default:
        break;
    }
  }
  return told;
}

// Applies the part to an INI text. fill: a new record's part, whose bases are taken from the
// text as it goes; otherwise a part already recorded, applied unless the text holds it.
bool ApplyIni(std::string* text, FileChange* file, bool fill) {
  if (!fill && IniPartDone(*text, *file)) return false;
  bool changed = false;
  for (Change& c : file->changes) {
    switch (c.kind) {
      case Kind::kRecord: {
        int64_t count =
            static_cast<int64_t>(platform::CountProfileRecords(*text, c.section, c.key, c.value));
        if (fill) c.base = count;
        if (count <= c.base) changed |= platform::SetProfileValue(text, c.section, c.key, c.value);
        break;
      }
      case Kind::kValue:
        changed |= platform::SetProfileValue(text, c.section, c.key, c.value);
        break;
      case Kind::kCounter: {
        int64_t now = CounterIn(*text, c.section, c.key);
        if (fill) c.base = now + c.delta;
        int64_t value = now < c.base ? now + c.delta : now;
        changed |= platform::SetProfileValue(text, c.section, c.key,
                                             Format("%d", static_cast<int>(value)));
        break;
      }
      case Kind::kPeek:
        if (fill) c.base = CounterIn(*text, c.section, c.key);
        break;
      case Kind::kChecksum:
        changed |= platform::SetProfileValue(text, "Base Info", "Checksum", ChecksumText(*text));
        break;
      case Kind::kCsvRow:
        break;
    }
  }
  return changed;
}

// The CSV file's size as the rows of the part leave it (simulated).
int64_t CsvSizeAfter(int64_t size, FileChange* file, bool fill) {
  for (Change& c : file->changes) {
    const int64_t length = static_cast<int64_t>(c.value.size());
    if (size == 0) size = static_cast<int64_t>(c.key.size());  // the new file's first line
    if (fill) c.base = size;
    if (size >= c.base + length) continue;
    size = (size > c.base ? c.base : size) + length;
  }
  return size;
}

std::string FolderOf(const std::string& path) {
  size_t cut = path.rfind('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool FileSize(const std::string& path, int64_t* size) {
  uint64_t bytes = 0;
  if (!platform::FileExists(path)) {
    *size = 0;
    return true;
  }
  if (!platform::GetFileSize(path, &bytes)) return false;
  *size = static_cast<int64_t>(bytes);
  return true;
}

bool ApplyCsv(FileChange* file) {
  platform::ProfileFileLock lock(file->path);
  std::string folder = FolderOf(file->path);
  if (!folder.empty()) platform::CreateDirectoryTree(folder);
  for (const Change& c : file->changes) {
    int64_t size = 0;
    if (!FileSize(file->path, &size)) {
      unrecorded::Note(file->path, platform::GetLastError());
      return false;
    }
    if (size == 0) {
      // Created whole, first line included: a file left empty would never get it.
      if (!platform::WriteHostFileAtomically(platform::HostPath(file->path), c.key, true)) {
        unrecorded::Note(file->path, platform::GetLastError());
        file->state = FileChange::State::kCreateFailed;
        return false;
      }
      size = static_cast<int64_t>(c.key.size());
    }
    const int64_t length = static_cast<int64_t>(c.value.size());
    if (size >= c.base + length) continue;
    platform::UniqueFile out(platform::OpenFile(file->path, "ab"));
    if (!out) {
      unrecorded::Note(file->path, platform::GetLastError());
      return false;
    }
    // A row cut short (a full disk before the last run could cut it back) goes first.
    if (size > c.base) platform::TruncateOpenFile(out.get(), static_cast<uint64_t>(c.base));
    if (!platform::AppendWhole(out.get(), c.value.data(), c.value.size(), true)) {
      unrecorded::Note(file->path, platform::GetLastError());
      return false;
    }
  }
  return true;
}

bool ApplyPart(FileChange* file) {
  bool ok;
  if (IsCsv(*file)) {
    ok = ApplyCsv(file);
  } else {
    ok = platform::EditPrivateProfileText(
        file->path.c_str(), [file](std::string* text) { return ApplyIni(text, file, false); });
    if (!ok) unrecorded::Note(file->path, platform::GetLastError());
  }
  if (file->state != FileChange::State::kCreateFailed) {
    file->state = ok ? FileChange::State::kWritten : FileChange::State::kFailed;
  }
  return ok;
}

std::string NameOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string KeyOf(const std::string& path) { return platform::HostPath(path); }

// Applies the parts not yet marked, record by record. After a file failed, the later parts of
// that file wait, so that every file gets its parts in order.
void ApplyEntries(Journal* journal, std::set<std::string>* failed, bool marks) {
  for (Entry& entry : journal->entries) {
    std::vector<FileChange>& files = entry.record.files();
    for (size_t i = 0; i < files.size(); ++i) {
      if (entry.marked[i]) continue;
      FileChange& file = files[i];
      std::string key = KeyOf(file.path);
      if (failed->count(key)) {
        file.state = FileChange::State::kFailed;
        continue;
      }
      if (!ApplyPart(&file)) {
        failed->insert(key);
        continue;
      }
      std::string name = NameOf(file.path);
      platform::KillPoint(("result-applied:" + name).c_str());
      // A mark that cannot be written costs nothing: the part is seen to be there next time.
      if (marks) AppendLine(journal, MarkLine(entry.id, i));
      entry.marked[i] = true;
      platform::KillPoint(("result-marked:" + name).c_str());
    }
  }
}

// The parts of the records not yet marked that change the file, in their order.
void AddPending(const std::vector<Entry>& entries, const std::string& key,
                std::vector<FileChange>* pending) {
  for (const Entry& entry : entries) {
    const std::vector<FileChange>& files = entry.record.files();
    for (size_t i = 0; i < files.size(); ++i) {
      if (!entry.marked[i] && KeyOf(files[i].path) == key) pending->push_back(files[i]);
    }
  }
}

// A new record's bases, from each file as the records still pending leave it: the journal's,
// then those held back for it.
void FillBases(const Journal& journal, const std::vector<Entry>& held, DriveRecord* record) {
  for (FileChange& file : record->files()) {
    std::string key = KeyOf(file.path);
    std::vector<FileChange> pending;
    AddPending(journal.entries, key, &pending);
    AddPending(held, key, &pending);
    if (IsCsv(file)) {
      int64_t size = 0;
      FileSize(file.path, &size);
      for (FileChange& part : pending) size = CsvSizeAfter(size, &part, false);
      CsvSizeAfter(size, &file, true);
      continue;
    }
    std::string text;
    platform::ReadHostFile(key, &text);
    for (FileChange& part : pending) ApplyIni(&text, &part, false);
    ApplyIni(&text, &file, true);
  }
}

// Records whose line the journal could not take (a full disk), by the journal's host path, in
// their order. No file gets a part of one before its line is in the journal, so a kill meanwhile
// leaves its drive in none of the files. Taken and kept back under the journal's lock.
struct Held {
  std::mutex mutex;
  std::map<std::string, std::vector<Entry>> records;
};

Held& TheHeld() {
  static Held held;
  return held;
}

std::vector<Entry> TakeHeld(const std::string& host) {
  Held& h = TheHeld();
  std::lock_guard<std::mutex> lock(h.mutex);
  std::vector<Entry> entries;
  auto it = h.records.find(host);
  if (it == h.records.end()) return entries;
  entries = std::move(it->second);
  h.records.erase(it);
  return entries;
}

void KeepHeld(const std::string& host, std::vector<Entry> entries) {
  if (entries.empty()) return;
  Held& h = TheHeld();
  std::lock_guard<std::mutex> lock(h.mutex);
  h.records[host] = std::move(entries);
}

// Appends the held records' lines to the journal in their order, as far as they go; those
// written join the journal's records. The error of the line that did not go in, or 0.
uint32_t AppendHeld(Journal* journal, std::vector<Entry>* held) {
  size_t written = 0;
  uint32_t error = 0;
  while (written < held->size()) {
    if (!AppendLine(journal, (*held)[written].line)) {
      error = platform::GetLastError();
      break;
    }
    ++written;
  }
  for (size_t i = 0; i < written; ++i) journal->entries.push_back(std::move((*held)[i]));
  held->erase(held->begin(), held->begin() + static_cast<std::ptrdiff_t>(written));
  return error;
}

// Unique among the records of the journal: its one program's time, a draw and a count.
std::string NewId() {
  static std::atomic<uint32_t> counter{0};
  static const uint32_t draw = std::random_device{}();
  return Format("%llx-%x-%x",
                static_cast<long long>(std::chrono::system_clock::now().time_since_epoch().count()),
                static_cast<unsigned>(draw), static_cast<unsigned>(++counter));
}

// A change the INI layer would refuse is left out, and its file noted as unrecorded.
bool Accepted(const std::string& path, bool valid) {
  if (!valid) unrecorded::Note(path, platform::kErrorInvalidParameter);
  return valid;
}

}  // namespace

Change& DriveRecord::Add(const std::string& path, Change change) {
  change.value = std::string(platform::UpToLineBreak(change.value));
  for (FileChange& file : m_files) {
    if (KeyOf(file.path) == KeyOf(path)) {
      file.changes.push_back(std::move(change));
      return file.changes.back();
    }
  }
  m_files.push_back(FileChange{path, {std::move(change)}});
  return m_files.back().changes.back();
}

void DriveRecord::AddRecord(const std::string& path, const std::string& section,
                            const std::string& key, const std::string& value) {
  if (!Accepted(path,
                platform::ValidProfileSection(section) && platform::ValidProfileRecordKey(key)))
    return;
  Add(path, Change{Kind::kRecord, section, key, value});
}

void DriveRecord::SetValue(const std::string& path, const std::string& section,
                           const std::string& key, const std::string& value) {
  if (!Accepted(path, platform::ValidProfileSection(section) && platform::ValidProfileKey(key)))
    return;
  Add(path, Change{Kind::kValue, section, key, value});
}

void DriveRecord::AddToCounter(const std::string& path, const std::string& section,
                               const std::string& key, int64_t delta) {
  if (!Accepted(path, platform::ValidProfileSection(section) && platform::ValidProfileKey(key)))
    return;
  Add(path, Change{Kind::kCounter, section, key, "", delta});
}

void DriveRecord::PeekCounter(const std::string& path, const std::string& section,
                              const std::string& key) {
  Add(path, Change{Kind::kPeek, section, key, ""});
}

void DriveRecord::UpdateChecksum(const std::string& path) {
  Add(path, Change{Kind::kChecksum, "Base Info", "Checksum", ""});
}

void DriveRecord::AppendCsvRow(const std::string& path, const std::string& header,
                               const std::string& row) {
  Change change{Kind::kCsvRow, "", header, ""};
  Change& added = Add(path, change);
  added.value = row;  // the row keeps its line end
}

void DriveRecord::WriteProfileText(const std::string& path, const std::string& section,
                                   const std::string& key, const std::string& value) {
  if (!key.empty() && key[0] == '[') {
    AddRecord(path, section, key, value);
  } else {
    SetValue(path, section, key, value);
  }
}

int64_t DriveRecord::CounterAfter(const std::string& path, const std::string& section,
                                  const std::string& key) const {
  const FileChange* file = Find(path);
  if (!file) return -1;
  int64_t after = -1;
  for (const Change& c : file->changes) {
    if ((c.kind == Kind::kCounter || c.kind == Kind::kPeek) &&
        platform::EqualsNoCase(c.section, section) && platform::EqualsNoCase(c.key, key)) {
      after = c.base;
    }
  }
  return after;
}

const FileChange* DriveRecord::Find(const std::string& path) const {
  for (const FileChange& file : m_files) {
    if (KeyOf(file.path) == KeyOf(path)) return &file;
  }
  return nullptr;
}

std::string JournalPath() { return GetProgramFolder() + "\\ResultJournal.txt"; }

void Record(DriveRecord* record) {
  if (record->empty()) return;
  std::string path = JournalPath();
  platform::ProfileFileLock lock(path);
  Journal journal;
  journal.host = platform::HostPath(path);
  Load(&journal);
  std::vector<Entry> held = TakeHeld(journal.host);
  uint32_t error = AppendHeld(&journal, &held);
  std::set<std::string> failed;
  ApplyEntries(&journal, &failed, true);
  FillBases(journal, held, record);
  platform::KillPoint("result-record");
  Entry entry;
  entry.id = NewId();
  entry.line = RecordLine(entry.id, *record);
  entry.record = *record;
  entry.marked.assign(record->files().size(), false);
  // Behind records still held back a new one waits too: the files get them in order.
  const bool journaled = held.empty() && AppendLine(&journal, entry.line);
  if (!journaled && held.empty()) error = platform::GetLastError();
  platform::KillPoint("result-recorded");
  if (journaled) {
    journal.entries.push_back(std::move(entry));
    ApplyEntries(&journal, &failed, true);
    const DriveRecord& applied = journal.entries.back().record;
    for (size_t i = 0; i < applied.files().size(); ++i) {
      record->files()[i].state = applied.files()[i].state;
    }
  } else {
    // Without its journal line no file gets any part: the record waits for room.
    unrecorded::Note(path, error);
    for (FileChange& file : record->files()) {
      unrecorded::Note(file.path, error);
      file.state = FileChange::State::kFailed;
    }
    held.push_back(std::move(entry));
  }
  KeepHeld(journal.host, std::move(held));
  Drop(&journal);
}

bool Replay() {
  std::string path = JournalPath();
  platform::ProfileFileLock lock(path);
  Journal journal;
  journal.host = platform::HostPath(path);
  Load(&journal);
  std::vector<Entry> held = TakeHeld(journal.host);
  AppendHeld(&journal, &held);
  const bool complete = held.empty();
  KeepHeld(journal.host, std::move(held));
  if (journal.entries.empty() && journal.text.empty()) return complete;
  std::set<std::string> failed;
  ApplyEntries(&journal, &failed, true);
  Drop(&journal);
  return complete && journal.entries.empty();
}

uint32_t JournalWriteError() {
  std::string path = JournalPath();
  platform::ProfileFileLock lock(path);
  std::string host = platform::HostPath(path);
  const uint32_t attributes = platform::GetFileAttributes(path);
  // Read-only as its owner's write permission says, even for root: no record could be dropped.
  if (attributes != platform::kInvalidFileAttributes &&
      (attributes & platform::kFileAttributeReadOnly)) {
    return platform::kErrorAccessDenied;
  }
  const bool existed = platform::FileExists(host) || platform::DirectoryExists(host);
  platform::UniqueFile file(platform::OpenFile(host, "ab"));
  if (!file) {
    uint32_t error = platform::GetLastError();
    return error ? error : platform::kErrorAccessDenied;
  }
  file.reset();
  if (!existed) platform::DeleteFile(host);
  return 0;
}

size_t HeldRecords() {
  Held& h = TheHeld();
  std::lock_guard<std::mutex> lock(h.mutex);
  auto it = h.records.find(platform::HostPath(JournalPath()));
  return it == h.records.end() ? 0 : it->second.size();
}

}  // namespace resultjournal
