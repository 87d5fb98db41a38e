#pragma once
// The store's single state object, registered with the application by db_init.
#include <filesystem>

namespace quilby::database {

struct DbState {
    std::filesystem::path path;
};

}  // namespace quilby::database
