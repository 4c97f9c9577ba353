#pragma once

#include <optional>
#include <string>

namespace pontexa::test_support {

// Sets (or, with nullopt, removes) an environment variable for one test and
// restores its old value afterwards. Values are UTF-8 on every operating system.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The same without restoring, for a test that changes several in turn.
void SetEnv(const std::string& name, const std::optional<std::string>& value);

}  // namespace pontexa::test_support
