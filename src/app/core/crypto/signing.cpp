/*
 * Makes and checks Ed25519 signatures with libsodium and computes SHA-256 with OpenSSL. sign() and
 * verify() both build their bytes with framed(), so they agree only when given the same context
 * and message. Public keys and signatures come in as base64 text, which is decoded and checked for
 * length before use. Malformed text gives false, an empty string or no value, while a libsodium
 * that cannot start throws.
 */
#include "core/crypto/signing.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <cstdio>
#include <new>
#include <stdexcept>

namespace brightwick::crypto {

namespace {

void ensureSodium()
{
    // sodium_init() gives 0 the first time, 1 when already done and -1 on failure. The static
    // keeps the first result, so after a failure each later call throws as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("The signing library could not start");
}

// context + "\n" + message, signed as one message.
std::string framed(std::string_view context, std::string_view message)
{
    // The newline marks where the context ends, so a context must not contain one: "a\nb" with "c"
    // would frame to the same bytes as "a" with "b\nc".
    std::string out;
    out.reserve(context.size() + 1 + message.size());
    out.append(context).push_back('\n');
    out.append(message);
    return out;
}

} // namespace

Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    if (!m_context || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_context), EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_context));
}

void Sha256::add(std::string_view bytes)
{
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_context), bytes.data(), bytes.size());
}

Digest Sha256::finish()
{
    // Finalising ends the context, and nothing here starts it again, so this is called once, after
    // the last add().
    Digest out{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_context), out.data(), &length);
    return out;
}

Digest Sha256::of(std::string_view bytes)
{
    Sha256 hash;
    hash.add(bytes);
    return hash.finish();
}

SigningKey SigningKey::generate()
{
    ensureSodium();
    SigningKey key;
    std::array<unsigned char, kPublicKeyBytes> publicKey{};
    // The separate public key is dropped because the 64 secret bytes already end with it.
    crypto_sign_keypair(publicKey.data(), key.m_secret.data());
    return key;
}

std::optional<SigningKey> SigningKey::fromSecret(std::string_view bytes)
{
    ensureSodium();
    if (bytes.size() != kSecretKeyBytes)
        return std::nullopt;
    SigningKey key;
    std::copy(bytes.begin(), bytes.end(), key.m_secret.begin());
    // libsodium's 64 bytes are the 32-byte seed, then the public key: the seed must make the same 64.
    std::array<unsigned char, kPublicKeyBytes> publicKey{};
    std::array<unsigned char, kSecretKeyBytes> again{};
    // Reads only the first 32 bytes of m_secret, the seed, and rebuilds the full 64 from them. A
    // public half that belongs to another key shows up as a difference.
    crypto_sign_seed_keypair(publicKey.data(), again.data(), key.m_secret.data());
    const bool same = sodium_memcmp(again.data(), key.m_secret.data(), kSecretKeyBytes) == 0;
    // The rebuilt copy is secret too, so it is wiped before either return. A refused key is wiped
    // by its own destructor.
    sodium_memzero(again.data(), again.size());
    if (!same)
        return std::nullopt;
    return key;
}

// With copying and the destructor declared, there is no implicit move: a move copies the bytes,
// and each object wipes its own.
SigningKey::SigningKey(const SigningKey& other) : m_secret(other.m_secret) {}

SigningKey& SigningKey::operator=(const SigningKey& other)
{
    m_secret = other.m_secret;
    return *this;
}

SigningKey::~SigningKey()
{
    // Unlike a plain memset before the end of an object's life, sodium_memzero is not optimised
    // away.
    sodium_memzero(m_secret.data(), m_secret.size());
}

std::string SigningKey::publicKeyText() const
{
    std::array<unsigned char, kPublicKeyBytes> publicKey{};
    crypto_sign_ed25519_sk_to_pk(publicKey.data(), m_secret.data());
    return toBase64({reinterpret_cast<const char*>(publicKey.data()), publicKey.size()});
}

std::string SigningKey::secretBytes() const
{
    // The destructor wipes m_secret only; this copy is the caller's to look after.
    return {reinterpret_cast<const char*>(m_secret.data()), m_secret.size()};
}

std::string SigningKey::sign(std::string_view context, std::string_view message) const
{
    ensureSodium();
    const std::string whole = framed(context, message);
    std::array<unsigned char, kSignatureBytes> signature{};
    // The length pointer may be null because an Ed25519 signature has a fixed size of 64 bytes.
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(whole.data()), whole.size(),
                         m_secret.data());
    return toBase64({reinterpret_cast<const char*>(signature.data()), signature.size()});
}

bool verify(std::string_view publicKeyText, std::string_view context, std::string_view message,
            std::string_view signatureText)
{
    ensureSodium();
    const auto publicKey = fromBase64(publicKeyText);
    const auto signature = fromBase64(signatureText);
    // libsodium takes bare pointers here and reads exactly 32 and 64 bytes, so a shorter value
    // must be turned away first.
    if (!publicKey || publicKey->size() != kPublicKeyBytes || !signature || signature->size() != kSignatureBytes)
        return false;
    const std::string whole = framed(context, message);
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                       reinterpret_cast<const unsigned char*>(whole.data()), whole.size(),
                                       reinterpret_cast<const unsigned char*>(publicKey->data())) == 0;
}

bool isPublicKeyText(std::string_view text)
{
    const auto bytes = fromBase64(text);
    // Checks the form only: any 32 bytes pass, whether or not they are a usable key.
    return bytes && bytes->size() == kPublicKeyBytes;
}

std::string fingerprint(std::string_view publicKeyText)
{
    const auto publicKey = fromBase64(publicKeyText);
    if (!publicKey || publicKey->size() != kPublicKeyBytes)
        return {};
    // The hash covers the 32 decoded bytes, not their base64 text.
    const Digest digest = Sha256::of(*publicKey);
    std::string out;
    char hex[3];
    for (int i = 0; i < 8; ++i) {
        // A space goes before bytes 2, 4 and 6, so 3F 2A 9C 1B becomes "3F2A 9C1B" and the whole
        // text has 19 characters.
        if (i > 0 && i % 2 == 0)
            out.push_back(' ');
        std::snprintf(hex, sizeof hex, "%02X", digest[static_cast<std::size_t>(i)]);
        out.append(hex);
    }
    return out;
}

std::string toBase64(std::string_view bytes)
{
    ensureSodium();
    constexpr int variant = sodium_base64_VARIANT_ORIGINAL;
    // The encoded length counts a terminating zero: 32 bytes need 45 characters here, cut to 44
    // below.
    std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      variant);
    out.resize(out.size() - 1); // the terminating zero
    return out;
}

std::optional<std::string> fromBase64(std::string_view text)
{
    ensureSodium();
    // Four characters hold three bytes, and the extra three cover an incomplete last group. A
    // key's 44 characters get 36 bytes of room for 32.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium reports success even when it stops early, so the end must be
    // compared with the end of the text. No characters are set to be ignored, so a space or line
    // break makes the text invalid.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

} // namespace brightwick::crypto
