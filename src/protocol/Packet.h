#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "protocol/PacketError.h"

namespace tessera {

// One network message: a growable byte buffer with little-endian writers that
// append and readers that consume from the front.
//
// Readers see a snapshot of `buffer` taken by SetBytes or ToArray; bytes
// written after the last snapshot stay invisible to them. While no writer has
// touched `buffer` since the snapshot, the snapshot is `buffer` itself, so a
// packet that is only read or only written never copies its bytes twice.
// Bound checks compare readPos with the length of `buffer`.
class Packet {
public:
    using Bytes = std::vector<uint8_t>;

    Packet() = default;
    explicit Packet(int32_t id);
    template <typename E>
    requires std::is_enum_v<E>
    explicit Packet(E id) : Packet(static_cast<int32_t>(id)) {}
    explicit Packet(std::span<const uint8_t> data);
    explicit Packet(Bytes&& data);

    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;
    Packet(Packet&&) = default;
    Packet& operator=(Packet&&) = default;

    void Write(uint8_t value);
    void Write(std::span<const uint8_t> value);
    void Write(const Bytes& value) { Write(std::span<const uint8_t>(value)); }
    void Write(int16_t value);
    void Write(int32_t value);
    void Write(int64_t value);
    void Write(float value);
    void Write(bool value);
    void Write(std::string_view value);
    void Write(const std::string& value) { Write(std::string_view(value)); }
    // An absent text cannot be written: throws std::invalid_argument.
    void Write(const char* value);
    void Write(engine::Vector2 value);
    void Write(engine::Vector3 value);
    void Write(engine::Quaternion value);
    // Any other type would silently convert (char to bool, size_t to float...);
    // callers cast to the wire type they mean.
    template <typename T>
    void Write(T) = delete;

    uint8_t ReadByte(bool moveReadPos = true);
    Bytes ReadBytes(int32_t length, bool moveReadPos = true);
    int16_t ReadShort(bool moveReadPos = true);
    int32_t ReadInt(bool moveReadPos = true);
    int64_t ReadLong(bool moveReadPos = true);
    float ReadFloat(bool moveReadPos = true);
    bool ReadBool(bool moveReadPos = true);
    // Always consumes the 4-byte length; consumes the text only when moveReadPos.
    std::string ReadString(bool moveReadPos = true);
    engine::Vector2 ReadVector2(bool moveReadPos = true);
    engine::Vector3 ReadVector3(bool moveReadPos = true);
    engine::Quaternion ReadQuaternion(bool moveReadPos = true);

    // Appends to `buffer` and refreshes the snapshot; readPos stays.
    void SetBytes(std::span<const uint8_t> data);
    void SetBytes(Bytes&& data);
    // Prefixes `buffer` with its own length (the prefix does not count itself).
    void WriteLength();
    void InsertInt(int32_t value);
    // Refreshes the snapshot and returns it; valid until the packet changes.
    const Bytes& ToArray();
    int32_t Length() const { return static_cast<int32_t>(buffer.size()); }
    int32_t UnreadLength() const { return Length() - readPos; }
    // true: empties the packet. false: un-reads the int read last.
    void Reset(bool shouldReset = true);
    void Dispose();
    // Hands the bytes over (for reuse of their buffer) and leaves the packet disposed.
    Bytes Release();

    int32_t ReadPos() const { return readPos; }
    bool IsDisposed() const { return disposed; }

private:
    const Bytes* Snapshot() const;
    void BeforeWrite();
    void Append(const void* data, size_t size);
    void Insert(const void* data, size_t size);
    // Checks that `width` unread bytes exist and returns where they start.
    const uint8_t* Need(size_t width, const char* typeError) const;

    Bytes buffer;
    Bytes readableBuffer;
    // The snapshot is `buffer` itself (no writer ran since it was taken).
    bool snapshotIsBuffer = false;
    bool hasSnapshot = false;
    int32_t readPos = 0;
    bool disposed = false;
};

}  // namespace tessera
