#pragma once
// JSON text to and from the framework's value type, for scripts and transcripts.
// Numbers without fraction or exponent become integers; {"$data": "<hex>"} is data and
// {"$real": n} a real.
#include <string>

#include "cfvalue.h"

bool jsonParse(const std::string& text, CFValue* out, std::string* error);
std::string jsonWrite(const CFValue& v);
