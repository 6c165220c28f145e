#pragma once
// Device signatures: Ed25519 key pairs (libsodium) and the digests they sign (SHA-256, OpenSSL's, which
// uses the processor's SHA instructions where it has them). Keys and signatures travel as base64 text.
//
//   SigningKey key = SigningKey::generate();
//   const std::string signature = key.sign("brightwick snapshot 1", digest);   // 88 characters
//   bool ok = verify(key.publicKeyText(), "brightwick snapshot 1", digest, signature);
//
// Every signed message starts with a context text, so that a signature made for one purpose (a snapshot,
// a journal line, a membership statement) can never pass for another.
//
// The secret half of a key never leaves this class except through secretBytes(), which only the secret
// store (platform/secret_store.h) calls; it is wiped from memory when the key goes.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brightwick::crypto {

inline constexpr std::size_t kPublicKeyBytes = 32;
inline constexpr std::size_t kSecretKeyBytes = 64;
inline constexpr std::size_t kSignatureBytes = 64;
inline constexpr std::size_t kDigestBytes = 32;
// The base64 lengths (with padding) of a public key and of a signature.
inline constexpr std::size_t kPublicKeyTextLength = 44;
inline constexpr std::size_t kSignatureTextLength = 88;

using Digest = std::array<unsigned char, kDigestBytes>;

// SHA-256, fed in parts.
class Sha256 final {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void add(std::string_view bytes);
    Digest finish();
    static Digest of(std::string_view bytes);

private:
    void* m_context; // EVP_MD_CTX
};

class SigningKey final {
public:
    static SigningKey generate();
    // A key from the 64 bytes secretBytes() gave; none when they are not a key (wrong length, or the
    // public half does not belong to the secret half).
    static std::optional<SigningKey> fromSecret(std::string_view bytes);

    SigningKey(const SigningKey& other);
    SigningKey& operator=(const SigningKey& other);
    ~SigningKey();

    std::string publicKeyText() const;
    std::string secretBytes() const;
    // The signature of context + "\n" + message, as base64.
    std::string sign(std::string_view context, std::string_view message) const;

private:
    SigningKey() = default;
    std::array<unsigned char, kSecretKeyBytes> m_secret{};
};

// Whether the signature (base64) is the public key's (base64) over context + "\n" + message. False for
// anything malformed.
bool verify(std::string_view publicKeyText, std::string_view context, std::string_view message,
            std::string_view signatureText);

// Whether a text is a public key in its base64 form.
bool isPublicKeyText(std::string_view text);

// A short fingerprint of a public key that two people can read to each other: the first eight bytes of
// its SHA-256 in four groups of four hexadecimal digits, "3F2A 9C1B 77D0 4E21". Empty for a text that
// is not a key.
std::string fingerprint(std::string_view publicKeyText);

std::string toBase64(std::string_view bytes);
std::optional<std::string> fromBase64(std::string_view text);

} // namespace brightwick::crypto
