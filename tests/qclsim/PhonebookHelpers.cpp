/*
 * Carries contacts between the tests' plain field lists and the phonebook service. ReadMemory
 * walks a memory and takes each entry apart through ReadFields, WriteContact builds an entry from
 * the same kind of list, and ContactJson gives the list the form it has in an image.
 * QclIsNumericField decides in each direction whether a value is handled as a number or as text.
 * Failed checks are reported to the running test, but the helpers carry on and return.
 */
#include "PhonebookHelpers.h"

namespace qclsim_test {

Fields ReadFields(const ComPtr<IQclPhonebookEntry>& entry) {
  LONG count = 0;
  EXPECT_EQ(entry->GetFieldCount(&count), S_OK);
  Fields fields;
  for (LONG i = 1; i <= count; ++i) {
    EXPECT_EQ(entry->SelectField(i), S_OK);
    Field field{0, {}};
    EXPECT_EQ(entry->GetFieldType(&field.type), S_OK);
    BSTR text;
    EXPECT_EQ(entry->GetFieldText(&text), S_OK);
    field.value = Utf16ToUtf8(text.str());
    LONG number = 0;
    if (QclIsNumericField(field.type)) {
      EXPECT_EQ(entry->GetFieldNumber(&number), S_OK);
      EXPECT_EQ(std::to_string(number), field.value);
    } else {
      // A text field has to refuse the number call, not answer with a default.
      EXPECT_EQ(entry->GetFieldNumber(&number), E_INVALIDARG) << "type " << field.type;
    }
    fields.push_back(field);
  }
  return fields;
}

Listing ReadMemory(const ComPtr<IQclPhonebookService>& book, MemorySelector memory) {
  Listing listing;
  LONG location = 1;
  ComPtr<IQclPhonebookEntry> entry;
  HRESULT hr = book->ReadEntry(QCL_PB_READ_FIRST, 0, memory.memory, memory.storage, &location, BSTR(u""), &entry);
  while (SUCCEEDED(hr)) {
    listing.entries.emplace_back(location, ReadFields(entry));
    hr = book->ReadEntry(QCL_PB_READ_NEXT, 0, memory.memory, memory.storage, &location, BSTR(u""), &entry);
  }
  // The read past the last entry has to fail and also clear the entry pointer left from the read
  // before.
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_FALSE(entry);
  listing.endError = AdapterErrorOf(book);
  return listing;
}

HRESULT WriteContact(const ComPtr<IQclPhonebookService>& book, MemorySelector memory, const Fields& fields,
                     LONG* location) {
  ComPtr<IQclPhonebookEntry> entry;
  EXPECT_EQ(book->CreateEntry(&entry), S_OK);
  EXPECT_EQ(entry->SetStorage(memory.storage), S_OK);
  EXPECT_EQ(entry->SetMemory(memory.memory), S_OK);
  for (const Field& f : fields) {
    // std::stoi throws when the text is no number, so a numeric field needs decimal text.
    const HRESULT hr = QclIsNumericField(f.type) ? entry->AddField(f.type, BSTR(u""), std::stoi(f.value))
                                                 : entry->AddField(f.type, BSTR(Utf8ToUtf16(f.value)), 0);
    EXPECT_EQ(hr, S_OK);
  }
  // The result is passed on unchecked, so a test can also expect a refusal.
  return book->WriteEntry(location, entry.Get());
}

LONG UsedOf(const ComPtr<IQclPhonebookService>& book, MemorySelector memory) {
  // The starting values cannot pass the sum check: 0 - (-1) is 1, not 0.
  LONG capacity = 0, used = -1, free = 0;
  EXPECT_EQ(book->GetMemoryStatus(memory.memory, memory.storage, &capacity, &used, &free), S_OK);
  EXPECT_EQ(capacity - used, free);
  return used;
}

nlohmann::ordered_json ContactJson(LONG location, const Fields& fields) {
  // Made an array at once, so a contact without fields gives [] and not null.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Field& f : fields) {
    if (QclIsNumericField(f.type)) {
      list.push_back({f.type, std::stoi(f.value)});
    } else {
      list.push_back({f.type, f.value});
    }
  }
  return {{"location", location}, {"fields", list}};
}

}  // namespace qclsim_test
