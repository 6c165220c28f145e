/*
 * Cuts one frame per call off the unread data, checking its length and, on request, its checksum.
 */
#include "core/storage/frame_reader.h"

namespace brightwick::box {

std::optional<FrameReader::Frame> FrameReader::step(bool checksum)
{
    if (m_stop != FrameCheck::Ok || m_offset >= m_data.size())
        return std::nullopt;
    const std::string_view rest = m_data.substr(static_cast<std::size_t>(m_offset));
    std::uint32_t length = 0;
    m_stop = checksum ? checkFrame(rest, length) : checkFrameLength(rest, length);
    // m_offset stays at the failed frame, so that frame is tried again once extend() clears a torn
    // tail.
    if (m_stop != FrameCheck::Ok)
        return std::nullopt;
    Frame frame{m_offset, rest.substr(0, length)};
    m_offset += length;
    return frame;
}

} // namespace brightwick::box
