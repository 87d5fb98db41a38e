#pragma once
// What a command request carries besides its arguments: the running application's handle,
// with the states that bodies register (the store's DbState is registered by db_init).
#include <filesystem>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace quilby {

class AppHandle {
  public:
    explicit AppHandle(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

    /** The per-user application-data folder of the identifier. */
    const std::filesystem::path& data_dir() const { return data_dir_; }

    /** Registers a state; a state of the same type that is already there is kept. */
    template <class T>
    T& manage(std::shared_ptr<T> state) {
        auto [it, inserted] = states_.try_emplace(typeid(T), std::move(state));
        return *static_cast<T*>(it->second.get());
    }

    template <class T>
    T* try_state() const {
        const auto it = states_.find(typeid(T));
        return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

  private:
    std::filesystem::path data_dir_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace quilby
