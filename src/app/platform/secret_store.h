#pragma once
// Where this device keeps the secret half of its signing key: the desktop's secret store (the Secret
// Service on Linux, through QtKeychain), or, when no secret store answers, a file that only the user can
// read (mode 0600) in the data folder. The key never goes into the store's boxes, so it never reaches a
// snapshot or a backup, and it is never written to a log.
//
//   KeychainSecretStore keychain;
//   FileSecretStore file(store.directory());
//   DeviceKey loaded = loadDeviceKey(deviceId, {&keychain, &file});
//   if (!loaded.key) show(loaded.problem);

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "core/crypto/signing.h"

namespace brightwick {

class SecretStore {
public:
    virtual ~SecretStore() = default;

    enum class Outcome { found, missing, unavailable };
    struct Read {
        Outcome outcome = Outcome::unavailable;
        std::string bytes;   // when found
        std::string problem; // when unavailable
    };
    virtual Read read(const QString& name) = 0;
    // False, with the problem, when the secret could not be kept.
    virtual bool write(const QString& name, const std::string& bytes, std::string* problem) = 0;
    // Where it keeps secrets, for messages ("the desktop's secret store", a file's path).
    virtual QString where(const QString& name) const = 0;
};

// The desktop's secret store through QtKeychain (service "Brightwick"). Unavailable without a session
// bus, or when the store does not answer within the time-out.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(int timeoutMs = 5000) : m_timeoutMs(timeoutMs) {}
    Read read(const QString& name) override;
    bool write(const QString& name, const std::string& bytes, std::string* problem) override;
    QString where(const QString&) const override { return QStringLiteral("the desktop's secret store"); }

private:
    int m_timeoutMs;
};

// Files named ".brightwick-<name>.secret" in a folder, readable and writable by the user only.
class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(QString folder) : m_folder(std::move(folder)) {}
    Read read(const QString& name) override;
    bool write(const QString& name, const std::string& bytes, std::string* problem) override;
    QString where(const QString& name) const override;

private:
    QString m_folder;
};

struct DeviceKey {
    std::optional<crypto::SigningKey> key;
    QString where;   // the store that holds it
    QString problem; // why there is none: shown to the user
};

// The device's signing key from the first store that holds it, else a new one kept in the first store
// that takes it. A secret that is not a key counts as missing (a new key replaces it).
DeviceKey loadDeviceKey(const QString& deviceId, const std::vector<SecretStore*>& stores);

} // namespace brightwick
