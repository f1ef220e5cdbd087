// The input files of a run (--vars, --options, --state), read before anything is evaluated.
#pragma once

#include "value/Value.h"

namespace corvane_tool {

struct EvalInputs {
  corvane::Value variables = corvane::Value::NewHash();
  corvane::Value opciones;  // nil when no file was given
  corvane::Value estado;
};

}  // namespace corvane_tool
