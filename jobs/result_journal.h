// One drive's result goes to several files (its pass or error record in SATA_RecordSN.ini, the
// work-order line and checksum, the summary CSV row, the Total, error and summary logs), one
// after another. So that a kill or a full disk never leaves them disagreeing, the whole change
// is first appended as one line to the station's result journal ("ResultJournal.txt" in the
// station folder) and flushed to the disk; then each file gets its part in one replacement (the
// CSV one append) and a mark line in the journal says so; a record whose parts are all marked is
// dropped. A record the journal cannot take waits in memory and reaches no file before it is
// in the journal. Whatever a kill or a full disk leaves, the next Replay (start-up, every pass's
// log set-up, the program's end) gives the files the parts they lack, so a drive is in all of its
// files or in none.
//
// A part knows whether its file already has it, so that one applied just before a kill, whose
// mark never came, is not applied twice: a record line by the count of equal lines before it, a
// counter by its value after it, a CSV row by the file's size before it. These are taken when
// the record is made, from the files as the records still in the journal will leave them.
//
// Threads: Record and Replay may be called from any thread; the journal's writers' lock
// (platform::ProfileFileLock) keeps one record's files together. The station folder is held by
// one program (platform/station_lock.h), so the journal has one writer program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace resultjournal {

// One change of one file.
struct Change {
  enum class Kind : char {
    kRecord = 'R',  // a record line "[...]=value" added to the section (WritePrivateProfileRecordA)
    kValue = 'V',   // key = value
    kCounter = 'C',   // key raised by delta ("%d"; a missing key counts 0)
    kPeek = 'P',      // a counter only read, for the caller (never written)
    kChecksum = 'S',  // "Base Info" "Checksum" = "%04x" of the text's checksum
    kCsvRow = 'L',    // value appended to the file; key: the file's first line when it is new
  };
  Kind kind = Kind::kValue;
  std::string section;
  std::string key;
  std::string value;
  int64_t delta = 0;
  // Set by Record: kRecord how many equal lines the section held before, kCounter and kPeek the
  // value after the change, kCsvRow the file's size before.
  int64_t base = 0;
};

// The changes of one file, applied in their order in one replacement of the file.
struct FileChange {
  enum class State { kPending, kWritten, kFailed, kCreateFailed };
  std::string path;  // as the program names it (a Windows path)
  std::vector<Change> changes;
  State state = State::kPending;  // after Record: kCreateFailed, a new CSV file not created
};

// Everything one drive's result changes, file by file in the order of their first change.
class DriveRecord {
 public:
  void AddRecord(const std::string& path, const std::string& section, const std::string& key,
                 const std::string& value);
  void SetValue(const std::string& path, const std::string& section, const std::string& key,
                const std::string& value);
  void AddToCounter(const std::string& path, const std::string& section, const std::string& key,
                    int64_t delta);
  void PeekCounter(const std::string& path, const std::string& section, const std::string& key);
  void UpdateChecksum(const std::string& path);
  void AppendCsvRow(const std::string& path, const std::string& header, const std::string& row);
  // Adds a change of the INI layer's rules: a key starting with '[' is a record, another a value.
  void WriteProfileText(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

  // After Record: the counter's value after this record (kCounter or kPeek); -1 when the record
  // has no such counter.
  int64_t CounterAfter(const std::string& path, const std::string& section,
                       const std::string& key) const;
  // The part of one file; null when the record does not change it.
  const FileChange* Find(const std::string& path) const;
  bool empty() const { return m_files.empty(); }

  std::vector<FileChange>& files() { return m_files; }
  const std::vector<FileChange>& files() const { return m_files; }

 private:
  Change& Add(const std::string& path, Change change);
  std::vector<FileChange> m_files;
};

// "ResultJournal.txt" in the station folder.
std::string JournalPath();

// Completes the files from the journal's records (Replay), then records this drive's changes in
// the journal and writes them to the files. A file that cannot be written is noted as
// unrecorded (drive/unrecorded_results.h) and keeps its part in the journal for the next
// Replay. When the journal itself cannot take the record (a full disk), no file gets any part of
// it: the journal and the record's files are noted as unrecorded, every part is kFailed, and the
// record is held in memory, behind any held before it, until the journal takes it (the next
// Record or Replay of this program). Every part's state tells what became of it.
void Record(DriveRecord* record);

// Writes the held records to the journal, gives every file the parts of the journal's records it
// lacks and drops the records that are complete. True when nothing more is held or in the
// journal.
bool Replay();

// 0 when the journal can be appended, else the error why not (a folder of its name, a read-only
// file or folder). A journal missing before is created for the check and removed again.
uint32_t JournalWriteError();

// How many records wait in memory for the journal of the station folder.
size_t HeldRecords();

}  // namespace resultjournal
