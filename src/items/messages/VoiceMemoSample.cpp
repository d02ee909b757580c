#include "items/messages/VoiceMemoSample.h"

#include <cerrno>
#include <limits>
#include <memory>
#include <string>

#include "taskapi/HRException.h"
#include "items/CsvFile.h"
#include "items/Pits.h"
#include "items/ChildIterator.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "qcl/QclVoiceMemo.h"
#include "tslformat/BackupFormat.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The bytes stay in memory and in the sound file: the saved line carries the title and the file
// name.
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_VOICE_MEMO_SAMPLE_TITLE, "PIT_VOICE_MEMO_SAMPLE_TITLE", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_VOICE_MEMO_SAMPLE_BYTES, "PIT_VOICE_MEMO_SAMPLE_BYTES", VT_ARRAY | VT_UI1, 0, 1),
    VALUE_ROW(PIT_VOICE_MEMO_FILENAME, "PIT_VOICE_MEMO_FILENAME", VT_BSTR, 0, 1),
    kEndOfMap,
};

CPropertyPhoneItem* Value(const CObjectPhoneItem& item, int pit) { return static_cast<CPropertyPhoneItem*>(item.FindChild(pit)); }

// A missing value and an empty one both give an empty string, so the callers need no null test.
std::string Text(const CPropertyPhoneItem* value) { return value ? Utf16ToUtf8(value->GetString().str()) : std::string(); }

// The extension comes with its dot, so joining is enough: "C:\backup\memo.WAV" gives "memo.WAV".
std::string FileNameOnly(const std::string& path) {
  std::string name, extension;
  _splitpath(path.c_str(), nullptr, nullptr, &name, &extension);
  return name + extension;
}

// All bytes of a sound file, or null when it cannot be read whole. Only a regular file of its
// own is read: a link in its place, a FIFO, a device or a directory is refused unread.
std::unique_ptr<SAFEARRAY> ReadSoundFile(const std::string& path) {
  const tslformat::OpenedFile opened = tslformat::OpenRegularFile(path);
  if (opened.fd < 0) return nullptr;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{opened.fd};
  struct stat st {};
  // A byte array counts its elements in 32 bits.
  if (::fstat(opened.fd, &st) != 0 || st.st_size < 0 ||
      static_cast<unsigned long long>(st.st_size) > std::numeric_limits<ULONG>::max())
    return nullptr;
  const auto size = static_cast<std::size_t>(st.st_size);
  std::unique_ptr<SAFEARRAY> bytes = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
  if (!bytes) AfxThrowMemoryException();
  void* data = nullptr;
  SafeArrayAccessData(bytes.get(), &data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(opened.fd, static_cast<unsigned char*>(data) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // A file that grew meanwhile is not read whole either.
  char more = 0;
  const bool whole = done == size && ::read(opened.fd, &more, 1) == 0;
  SafeArrayUnaccessData(bytes.get());
  if (!whole) return nullptr;
  return bytes;
}

}  // namespace

IMPLEMENT_PHONE_ITEM(CVoiceMemoSample, CObjectPhoneItem, kRows)

void CVoiceMemoSample::SaveToCsv(CCsvFile& file) {
  const CPropertyPhoneItem* sound = Value(*this, PIT_VOICE_MEMO_SAMPLE_BYTES);
  const std::unique_ptr<SAFEARRAY> bytes = sound ? sound->GetArray() : nullptr;
  // Without sound there is no file to name, and a line that names none would send the loader to
  // look for one: such a sample gets no line.
  if (bytes && file.EnterObject(*this)) {
    CPropertyPhoneItem* title = Value(*this, PIT_VOICE_MEMO_SAMPLE_TITLE);
    void* data = nullptr;
    SafeArrayAccessData(bytes.get(), &data);
    // The path that comes back decides the name in the line, not the title, so the line names the
    // file that was written.
    const std::string path = file.GetSoundFiles().WriteSoundFile(
        CSoundFiles::BaseNameFromTitle(Text(title)), static_cast<const unsigned char*>(data),
        bytes->Count() * bytes->ElementSize());
    SafeArrayUnaccessData(bytes.get());

    auto* name = Value(*this, PIT_VOICE_MEMO_FILENAME);
    // A name left by a load or an earlier save is replaced in place; otherwise the child is added
    // now.
    if (!name) name = static_cast<CPropertyPhoneItem*>(AddChild(PIT_VOICE_MEMO_FILENAME));
    name->SetString(BSTR(Utf8ToUtf16(FileNameOnly(path))), ITEM_WRITTEN, S_OK, -1);
    file.BeginObjectLine(*this);
    if (title) title->SaveToCsv(file);
    name->SaveToCsv(file);
    file.EndLine();
  }
  // Set for a sample without sound as well, although it got no line.
  SetStatus(ITEM_WRITTEN);
  file.LeaveObject(*this);
}

void CVoiceMemoSample::LoadFromCsv(CCsvFile& file) {
  file.ReadProperties(*this);
  const std::string stored = Text(Value(*this, PIT_VOICE_MEMO_FILENAME));
  std::string name;
  // Without a stored name the file is looked for under the base name made from the title, the same
  // derivation SaveToCsv starts from, with ".WAV" added.
  if (stored.empty())
    name = CSoundFiles::BaseNameFromTitle(Text(Value(*this, PIT_VOICE_MEMO_SAMPLE_TITLE))) + ".WAV";
  else if ((name = CSoundFiles::NameInBackupDirectory(stored)).empty())
    file.ThrowFormatError();  // a backup never reaches outside its own directory
  // The two parts are joined as they are, so the directory has to end with its separator.
  std::unique_ptr<SAFEARRAY> bytes = ReadSoundFile(file.GetSoundFiles().GetDirectory() + name);
  // A sound file that is missing or cannot be read whole makes the backup invalid; the sample is
  // not loaded without its sound.
  if (!bytes) file.ThrowFormatError();
  auto* sound = static_cast<CPropertyPhoneItem*>(AddChild(PIT_VOICE_MEMO_SAMPLE_BYTES));
  if (!sound) throw CHRException(E_POINTER);
  sound->SetArray(bytes.get(), VT_ARRAY | VT_UI1, ITEM_READ, S_OK, -1);
  SetStatus(ITEM_READ);
}

void CVoiceMemoSample::ReadFromQclDetails(CTaskContext& ctx, IQclVoiceMemoDetails& details) {
  BSTR title;
  // A title that fails is reported and does not keep the sound from being read.
  if (const HRESULT hr = details.GetTitle(&title); FAILED(hr))
    ctx.ReportFailure(hr, GetPit());
  else if (auto* value = AddChildAs<CPropertyPhoneItem>(PIT_VOICE_MEMO_SAMPLE_TITLE))
    SetRead(*value, title);
  // A variant that holds no array is kept as a null array, so its parray member is not used for
  // another type.
  VARIANT sound;
  if (const HRESULT hr = details.GetSound(&sound); FAILED(hr))
    ctx.ReportFailure(hr, GetPit());
  else if (auto* value = AddChildAs<CPropertyPhoneItem>(PIT_VOICE_MEMO_SAMPLE_BYTES))
    SetRead(*value, sound.vt & VT_ARRAY ? sound.parray.get() : nullptr, VT_ARRAY | VT_UI1);
  ctx.MarkInMemory(GetPit());
  SetStatus(ITEM_READ);
}

// Fills the details only. The sound reaches the phone when CVoiceMemo adds the memo afterwards.
void CVoiceMemoSample::WriteToQclDetails(CTaskContext& ctx, IQclVoiceMemoDetails& details) {
  CChildIterator values(*this, RUNTIME_CLASS(CPropertyPhoneItem));
  while (CPhoneItem* child = values.Next()) {
    auto& value = static_cast<CPropertyPhoneItem&>(*child);
    // The file name belongs to the backup, not to the phone.
    if (value.GetPit() == PIT_VOICE_MEMO_SAMPLE_TITLE)
      PutChosenValue(ctx, value, GetPit(), [&] { return details.PutTitle(value.GetString()); });
    else if (value.GetPit() == PIT_VOICE_MEMO_SAMPLE_BYTES)
      PutChosenValue(ctx, value, GetPit(), [&] { return details.PutSound(value.GetVariant()); });
  }
}
