// One line of a script: which engine call or simulator action, with its arguments.
#pragma once

#include <string>
#include <string_view>

#include "platform/hresult.h"
#include "platform/types.h"

namespace tslctl {

enum class Verb {
  None,  // a blank line or a comment
  State,
  GetPhoneInfo,
  Initialize,
  QueryMemory,
  QuerySupport,
  Select,
  ErasePhone,
  ReadPhone,
  WritePhone,
  Cancel,
  ReadFile,
  WriteFile,
  GetPhoneDateTime,
  PutPhoneDateTime,
  IsWrittenToSim,
  Wait,
  Sleep,
  SimAttach,
  SimRemove,
  SimDelay,
  SimFault,
  SimClear,
};

struct ScriptCall {
  Verb verb = Verb::None;
  LONG item = 0;
  VARIANT_BOOL checked = VARIANT_FALSE;  // Select
  LONG number = 0;                       // sleep, sim delay: milliseconds; sim fault: how many calls
  HRESULT hr = 0;                        // sim fault
  LONG adapterError = 0;                 // sim fault
  DATE date = 0;                         // PutPhoneDateTime
  std::string text;                      // file, image or operation
};

// The name a result line starts with ("Select", "sim attach").
const char* VerbName(Verb verb);

// Parses one line. False with a message when it is not in the grammar.
bool ParseScriptLine(std::string_view line, ScriptCall& call, std::string& error);

// An OLE date number or "YYYY-MM-DDTHH:MM[:SS]".
bool ParseDate(std::string_view text, DATE& date);

}  // namespace tslctl
