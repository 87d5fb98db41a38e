#pragma once
#include <functional>

#include "base/result.hpp"
#include "framework/application.hpp"
#include "framework/context.hpp"

namespace quilby {

inline constexpr std::size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;
inline constexpr int FAILURE_EXIT_CODE = 101;

using ContextBuilder = std::function<framework::AppContext()>;

/** The program: parses its flags and runs the application; answers the process's exit code. */
int run(int argc, char** argv);
/** `run` with the context builder given, so its failure paths can be exercised. */
int run_with(const framework::RunOptions& options, const ContextBuilder& build_context);

}  // namespace quilby
