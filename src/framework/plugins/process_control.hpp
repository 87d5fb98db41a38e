#pragma once
// Ending and re-starting the program, behind functions so tests can stand in for them.
#include <functional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace quilby::framework::plugins {

struct ProcessControl {
    /** Ends the process with `code`; does not return. */
    std::function<void(int code)> exit;
    /** Starts the program again with the same arguments, then ends this one with 0. */
    std::function<Result<void>()> restart;

    /** The real thing; `argv` are the arguments the program was started with. */
    static ProcessControl for_this_process(std::vector<std::string> argv);
};

}  // namespace quilby::framework::plugins
