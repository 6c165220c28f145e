/*
 * Keeps named secrets in the desktop keychain or in a private file, and loads or creates a
 * device's signing key on top of such stores. Reads tell found, missing and unavailable apart, and
 * loadDeviceKey relies on this to decide which stores may be given a new key. Keychain jobs answer
 * asynchronously, so runJob waits for them in a nested event loop with a time limit; other events
 * are handled during that wait, and other code may run before a read or write returns.
 */
#include "platform/secret_store.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "core/io/atomic_file.h"

namespace brightwick {

namespace {

const QString kService = QStringLiteral("Brightwick");

bool sessionBusPresent()
{
    // An unset and an empty variable both count as no bus; read and write then give up without
    // starting a job.
    return !qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").isEmpty();
}

// Runs a keychain job to its end, or until the time-out; false on the time-out.
bool runJob(QKeychain::Job& job, int timeoutMs)
{
    QEventLoop loop;
    bool finished = false;
    // The loop is the connection's context, so a job that ends after the time-out cannot reach
    // these locals once they are gone.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job.start();
    // The job may finish inside start(), when quit() has no running loop to end; exec() would then
    // wait for the whole time-out.
    if (!finished)
        loop.exec();
    return finished;
}

} // namespace

SecretStore::Read KeychainSecretStore::read(const QString& name)
{
    if (!sessionBusPresent())
        return {Outcome::unavailable, {}, "no desktop session bus"};
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(kService);
    // The unique_ptr owns the job, and its result is read after it has finished, so the job must
    // not delete itself.
    job->setAutoDelete(false);
    job->setKey(name);
    if (!runJob(*job, m_timeoutMs)) {
        job.release()->setAutoDelete(true); // it deletes itself when it ends, if ever
        return {Outcome::unavailable, {}, "the desktop's secret store did not answer"};
    }
    if (job->error() == QKeychain::EntryNotFound)
        return {Outcome::missing, {}, {}};
    if (job->error() != QKeychain::NoError)
        return {Outcome::unavailable, {}, job->errorString().toStdString()};
    const QByteArray bytes = job->binaryData();
    return {Outcome::found, bytes.toStdString(), {}};
}

bool KeychainSecretStore::write(const QString& name, const std::string& bytes, std::string* problem)
{
    if (!sessionBusPresent()) {
        *problem = "no desktop session bus";
        return false;
    }
    auto job = std::make_unique<QKeychain::WritePasswordJob>(kService);
    job->setAutoDelete(false);
    job->setKey(name);
    // The size is passed explicitly, so zero bytes inside the secret are kept.
    job->setBinaryData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!runJob(*job, m_timeoutMs)) {
        // The job is let go, not cancelled, so the write may still take effect after this call has
        // reported failure.
        job.release()->setAutoDelete(true);
        *problem = "the desktop's secret store did not answer";
        return false;
    }
    if (job->error() != QKeychain::NoError) {
        *problem = job->errorString().toStdString();
        return false;
    }
    return true;
}

QString FileSecretStore::where(const QString& name) const
{
    return QDir(m_folder).filePath(QStringLiteral(".brightwick-%1.secret").arg(name));
}

SecretStore::Read FileSecretStore::read(const QString& name)
{
    QFile file(where(name));
    // A file that does not exist is told apart from one that cannot be opened, since loadDeviceKey
    // writes a new key only in the first case.
    if (!file.exists())
        return {Outcome::missing, {}, {}};
    if (!file.open(QIODevice::ReadOnly))
        return {Outcome::unavailable, {}, file.errorString().toStdString()};
    const QByteArray bytes = file.read(4096);
    return {Outcome::found, bytes.toStdString(), {}};
}

bool FileSecretStore::write(const QString& name, const std::string& bytes, std::string* problem)
{
    // Exceptions become a false result with a message, so that loadDeviceKey can go on to the next
    // store.
    try {
        QDir().mkpath(m_folder);
        const QByteArray path = QFile::encodeName(where(name));
        io::AtomicFile file{std::filesystem::path(path.toStdString())};
        // Only the user may read it, from before the first byte goes in.
        if (::fchmod(file.handle().get(), S_IRUSR | S_IWUSR) != 0) {
            *problem = "cannot restrict " + path.toStdString() + " to its owner";
            return false;
        }
        file.append(bytes);
        file.commit();
        return true;
    } catch (const std::exception& e) {
        *problem = e.what();
        return false;
    }
}

// The order of the stores is their priority, for reading and for writing. If the first is
// unavailable and the second has no entry, the new key goes to the second, and its location is
// returned.
DeviceKey loadDeviceKey(const QString& deviceId, const std::vector<SecretStore*>& stores)
{
    const QString name = QStringLiteral("device-key-") + deviceId;
    std::vector<SecretStore*> writable;
    QStringList problems;
    for (SecretStore* store : stores) {
        SecretStore::Read read = store->read(name);
        if (read.outcome == SecretStore::Outcome::found) {
            auto key = crypto::SigningKey::fromSecret(read.bytes);
            std::fill(read.bytes.begin(), read.bytes.end(), '\0');
            if (key)
                return {std::move(key), store->where(name), {}};
            writable.push_back(store); // not a key: replaced by a new one
        } else if (read.outcome == SecretStore::Outcome::missing) {
            writable.push_back(store);
        } else {
            // This store may hold a key that could not be read just now, so it is not offered a
            // new one that might replace it.
            problems << store->where(name) + QStringLiteral(": ") + QString::fromStdString(read.problem);
        }
    }
    // Reached only when no store gave a usable key.
    const crypto::SigningKey key = crypto::SigningKey::generate();
    std::string secret = key.secretBytes();
    for (SecretStore* store : writable) {
        std::string problem;
        const bool kept = store->write(name, secret, &problem);
        if (kept) {
            std::fill(secret.begin(), secret.end(), '\0');
            return {key, store->where(name), {}};
        }
        problems << store->where(name) + QStringLiteral(": ") + QString::fromStdString(problem);
    }
    // No key is returned when no store kept it, although one was generated: it would be lost when
    // the program ends.
    std::fill(secret.begin(), secret.end(), '\0');
    return {std::nullopt,
            {},
            QStringLiteral("This device's signing key cannot be kept, so its changes cannot be shared: no "
                           "secret store answered and no private file could be written (%1).")
                .arg(problems.join(QStringLiteral("; ")))};
}

} // namespace brightwick
