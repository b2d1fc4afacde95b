// The OS keychain entries of the program: text secrets kept by the freedesktop Secret Service
// under (service, account).
#pragma once

#include <expected>
#include <optional>
#include <string>

namespace velmor {

// Read, write and delete one account's secret. Errors carry the keychain's display text.
class SecretStore {
  public:
    virtual ~SecretStore() = default;
    // The secret, or std::nullopt only when the keychain positively holds no such entry.
    virtual std::expected<std::optional<std::string>, std::string> read(const std::string& account) = 0;
    virtual std::expected<void, std::string> write(const std::string& account, const std::string& secret) = 0;
    // Succeeds also when there was no entry.
    virtual std::expected<void, std::string> remove(const std::string& account) = 0;
};

// The Secret Service over libsecret. Every call opens the entry anew; a locked collection is
// unlocked first, and an entry that stays locked is an error, never "absent".
class SecretServiceStore final : public SecretStore {
  public:
    explicit SecretServiceStore(std::string service) : service_(std::move(service)) {}

    std::expected<std::optional<std::string>, std::string> read(const std::string& account) override;
    std::expected<void, std::string> write(const std::string& account, const std::string& secret) override;
    std::expected<void, std::string> remove(const std::string& account) override;

  private:
    std::string service_;
};

} // namespace velmor
