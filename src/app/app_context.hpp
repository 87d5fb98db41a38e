#pragma once
#include "framework/context.hpp"

namespace quilby {

/** Assembles the context from the built-in configuration and the embedded files; a constant
 *  that does not parse is a build defect and throws. */
framework::AppContext build_app_context();

}  // namespace quilby
