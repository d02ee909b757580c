/*
 * Reads the notepad section of the phone image into notes and writes it back, holding to the rule
 * that only text notes carry a text.
 */
#include "qclsim/NotepadSection.h"

#include "platform/bstr.h"
#include "qcl/QclNotepad.h"

namespace tsl::qclsim {

void CNotepadSection::Load(const CImageNode& node) {
  node.ExpectObject({"capacity", "notes"});
  present_ = true;
  notes.Load(node, "notes", [](const CImageNode& item) {
    item.ExpectObject({"location", "type", "text"});
    NoteEntryData note;
    // Without a type the note is a text note.
    note.type = item.OptionalInteger("type", -0x7FFFFFFF - 1, 0x7FFFFFFF).value_or(QCL_NOTE_TYPE_TEXT);
    if (item.Has("text")) {
      if (note.type != QCL_NOTE_TYPE_TEXT) item.Fail("text", "only a text note (type 0) has a text");
      note.text = Utf8ToUtf16(item.String("text"));
    }
    return note;
  });
}

void CNotepadSection::SaveTo(Json& image) const {
  // A notepad absent from the image stays absent while empty; one loaded empty is written again.
  if (!present_ && notes.Used() == 0) return;
  image[kName] = notes.Save("notes", [](const NoteEntryData& note) {
    Json saved = {{"type", note.type}};
    if (note.type == QCL_NOTE_TYPE_TEXT) saved["text"] = Utf16ToUtf8(note.text);
    return saved;
  });
}

}  // namespace tsl::qclsim
