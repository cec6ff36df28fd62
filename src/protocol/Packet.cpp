/*
 * Builds and reads binary messages held in one byte vector. Every writer ends in Append or Insert,
 * which call BeforeWrite to preserve what the readers see before the buffer changes. The readers
 * share one readPos and check bounds before touching memory, mostly through Need, while ReadString
 * does its own check for the text. A failed check throws PacketError.
 */
#include "protocol/Packet.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "protocol/Utf8.h"

namespace tessera {

static_assert(std::endian::native == std::endian::little,
              "the wire encoding copies little-endian values as they are");

namespace {

constexpr const char* kByteError = "Could not read value of type 'byte'!";
constexpr const char* kBytesError = "Could not read value of type 'byte[]'!";
constexpr const char* kShortError = "Could not read value of type 'short'!";
constexpr const char* kIntError = "Could not read value of type 'int'!";
constexpr const char* kLongError = "Could not read value of type 'long'!";
constexpr const char* kFloatError = "Could not read value of type 'float'!";
constexpr const char* kBoolError = "Could not read value of type 'bool'!";
constexpr const char* kStringError = "Could not read value of type 'string'!";

// Copies because p may be unaligned for T. The caller must already have checked that sizeof(T)
// bytes are there.
template <typename T>
T Load(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

}  // namespace

// Takes no snapshot, so readers throw until ToArray or SetBytes is called.
Packet::Packet(int32_t id) {
    Write(id);
}

Packet::Packet(std::span<const uint8_t> data) {
    SetBytes(data);
}

Packet::Packet(Bytes&& data) {
    SetBytes(std::move(data));
}

// Worked out on each call from the flags; a stored pointer to buffer would go stale when the
// packet is moved.
const Packet::Bytes* Packet::Snapshot() const {
    if (!hasSnapshot) return nullptr;
    return snapshotIsBuffer ? &buffer : &readableBuffer;
}

// Must run before buffer changes. Only the first write after a snapshot pays for the copy, as
// later ones find the flag cleared.
void Packet::BeforeWrite() {
    if (snapshotIsBuffer) {
        readableBuffer = buffer;
        snapshotIsBuffer = false;
    }
}

// The data must not lie inside buffer, because vector::insert forbids a range taken from the
// vector itself.
void Packet::Append(const void* data, size_t size) {
    BeforeWrite();
    const auto* p = static_cast<const uint8_t*>(data);
    buffer.insert(buffer.end(), p, p + size);
}

// Shifts all existing bytes back but leaves readPos alone.
void Packet::Insert(const void* data, size_t size) {
    BeforeWrite();
    const auto* p = static_cast<const uint8_t*>(data);
    buffer.insert(buffer.begin(), p, p + size);
}

void Packet::Write(uint8_t value) {
    Append(&value, 1);
}
void Packet::Write(std::span<const uint8_t> value) {
    Append(value.data(), value.size());
}
void Packet::Write(int16_t value) {
    Append(&value, sizeof value);
}
void Packet::Write(int32_t value) {
    Append(&value, sizeof value);
}
void Packet::Write(int64_t value) {
    Append(&value, sizeof value);
}
void Packet::Write(float value) {
    Append(&value, sizeof value);
}
void Packet::Write(bool value) {
    // The cast selects the one-byte overload; a plain 1 or 0 is an int and would write four bytes.
    Write(static_cast<uint8_t>(value ? 1 : 0));
}

// The prefix counts bytes, not characters: "abc" takes 7 bytes, 4 for the length and 3 for the
// text.
void Packet::Write(std::string_view value) {
    Write(static_cast<int32_t>(value.size()));
    Append(value.data(), value.size());
}

void Packet::Write(const char* value) {
    // Must come first, since building a string_view from a null pointer is undefined.
    if (value == nullptr) throw std::invalid_argument("Cannot write an absent string.");
    Write(std::string_view(value));
}

void Packet::Write(engine::Vector2 value) {
    Write(value.x);
    Write(value.y);
}

void Packet::Write(engine::Vector3 value) {
    Write(value.x);
    Write(value.y);
    Write(value.z);
}

// The order must match ReadQuaternion, which takes w from offset 12.
void Packet::Write(engine::Quaternion value) {
    Write(value.x);
    Write(value.y);
    Write(value.z);
    Write(value.w);
}

// The first test uses the buffer's length, the second the snapshot, which may be absent or
// shorter. Subtracting avoids overflow in readPos + width: with 10 bytes, readPos 8 and width 4,
// only 2 are left and it throws. The pointer is valid only until the packet changes.
const uint8_t* Packet::Need(size_t width, const char* typeError) const {
    if (readPos >= Length()) throw PacketError(typeError);
    const Bytes* snapshot = Snapshot();
    if (snapshot == nullptr || snapshot->size() < static_cast<size_t>(readPos) ||
        snapshot->size() - static_cast<size_t>(readPos) < width) {
        throw PacketError(typeError);
    }
    return snapshot->data() + readPos;
}

uint8_t Packet::ReadByte(bool moveReadPos) {
    const uint8_t value = *Need(1, kByteError);
    if (moveReadPos) readPos += 1;
    return value;
}

// Asking for 0 bytes at the very end throws too, because Need rejects a readPos that has reached
// the length.
Packet::Bytes Packet::ReadBytes(int32_t length, bool moveReadPos) {
    if (length < 0) throw PacketError(kBytesError);
    const uint8_t* p = Need(static_cast<size_t>(length), kBytesError);
    Bytes value(p, p + length);
    if (moveReadPos) readPos += length;
    return value;
}

int16_t Packet::ReadShort(bool moveReadPos) {
    const auto value = Load<int16_t>(Need(2, kShortError));
    if (moveReadPos) readPos += 2;
    return value;
}

int32_t Packet::ReadInt(bool moveReadPos) {
    const auto value = Load<int32_t>(Need(4, kIntError));
    if (moveReadPos) readPos += 4;
    return value;
}

int64_t Packet::ReadLong(bool moveReadPos) {
    const auto value = Load<int64_t>(Need(8, kLongError));
    if (moveReadPos) readPos += 8;
    return value;
}

float Packet::ReadFloat(bool moveReadPos) {
    const auto value = Load<float>(Need(4, kFloatError));
    if (moveReadPos) readPos += 4;
    return value;
}

bool Packet::ReadBool(bool moveReadPos) {
    const bool value = *Need(1, kBoolError) != 0;
    if (moveReadPos) readPos += 1;
    return value;
}

// With moveReadPos false, a following Reset(false) steps back over the length. If a check on the
// length fails, readPos stays behind the 4 bytes already read.
std::string Packet::ReadString(bool moveReadPos) {
    int32_t length;
    try {
        length = ReadInt(true);
    } catch (const PacketError& e) {
        throw PacketError(std::string(kStringError) + e.what());
    }
    if (length < 0) {
        throw PacketError(std::string(kStringError) + "Text length " + std::to_string(length) +
                          " is negative.");
    }
    const Bytes* snapshot = Snapshot();
    // Need is not used here because it would refuse an empty string at the end of the packet,
    // where 0 bytes are left and 0 are wanted.
    const size_t available = snapshot == nullptr || snapshot->size() < static_cast<size_t>(readPos)
                                 ? 0
                                 : snapshot->size() - static_cast<size_t>(readPos);
    if (static_cast<size_t>(length) > available) {
        throw PacketError(std::string(kStringError) + "Text length " + std::to_string(length) +
                          " exceeds the " + std::to_string(available) + " bytes left.");
    }
    // The snapshot cannot be null here, since ReadInt has just read from it.
    std::string text = Utf8::Decode({snapshot->data() + readPos, static_cast<size_t>(length)});
    if (moveReadPos && !text.empty()) readPos += length;
    return text;
}

// Checks all 8 bytes at once, so a failure leaves readPos untouched; two ReadFloat calls could
// stop halfway.
engine::Vector2 Packet::ReadVector2(bool moveReadPos) {
    const uint8_t* p = Need(8, kFloatError);
    engine::Vector2 v(Load<float>(p), Load<float>(p + 4));
    if (moveReadPos) readPos += 8;
    return v;
}

engine::Vector3 Packet::ReadVector3(bool moveReadPos) {
    const uint8_t* p = Need(12, kFloatError);
    engine::Vector3 v(Load<float>(p), Load<float>(p + 4), Load<float>(p + 8));
    if (moveReadPos) readPos += 12;
    return v;
}

engine::Quaternion Packet::ReadQuaternion(bool moveReadPos) {
    const uint8_t* p = Need(16, kFloatError);
    engine::Quaternion q(Load<float>(p), Load<float>(p + 4), Load<float>(p + 8), Load<float>(p + 12));
    if (moveReadPos) readPos += 16;
    return q;
}

// Since readPos stays, reading carries on from the old bytes into the new ones. Clearing
// readableBuffer keeps its capacity for the next copy in BeforeWrite.
void Packet::SetBytes(std::span<const uint8_t> data) {
    buffer.insert(buffer.end(), data.begin(), data.end());
    snapshotIsBuffer = true;
    hasSnapshot = true;
    readableBuffer.clear();
}

// Takes over the vector's storage only when buffer is empty; otherwise the bytes are copied to the
// end.
void Packet::SetBytes(Bytes&& data) {
    if (buffer.empty()) {
        buffer = std::move(data);
    } else {
        buffer.insert(buffer.end(), data.begin(), data.end());
    }
    snapshotIsBuffer = true;
    hasSnapshot = true;
    readableBuffer.clear();
}

// Call it after all other writes and inserts, or the prefix will not count them. A 10-byte packet
// gets the prefix 10 and becomes 14 bytes long.
void Packet::WriteLength() {
    const int32_t length = Length();
    Insert(&length, sizeof length);
}

void Packet::InsertInt(int32_t value) {
    Insert(&value, sizeof value);
}

// Copies nothing and leaves readPos where it was; the result refers to the live buffer.
const Packet::Bytes& Packet::ToArray() {
    snapshotIsBuffer = true;
    hasSnapshot = true;
    readableBuffer.clear();
    return buffer;
}

// Emptying keeps the vectors' capacity for reuse. Stepping back takes 4 bytes, the size of an int,
// and stops at 0, so readPos never becomes negative.
void Packet::Reset(bool shouldReset) {
    if (shouldReset) {
        buffer.clear();
        readableBuffer.clear();
        snapshotIsBuffer = false;
        hasSnapshot = false;
        readPos = 0;
    } else {
        readPos = readPos >= 4 ? readPos - 4 : 0;
    }
}

// The bytes must be moved out before Dispose, which would free them.
Packet::Bytes Packet::Release() {
    Bytes out = std::move(buffer);
    Dispose();
    return out;
}

// Assigning new vectors gives the memory back, which clear would not. Readers throw afterwards
// because the buffer is empty.
void Packet::Dispose() {
    if (disposed) return;
    buffer = Bytes();
    readableBuffer = Bytes();
    snapshotIsBuffer = false;
    hasSnapshot = false;
    readPos = 0;
    disposed = true;
}

}  // namespace tessera
