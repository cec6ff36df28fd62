#pragma once

#include <memory>
#include <string>

#include "protocol/Packet.h"

namespace tessera {

// What the chat asks of the event world panel: the typed command "/event"
// opens it instead of going to the server. The panel installs itself; until
// then opening does nothing. Main thread only.
class EventWorldUI {
public:
    virtual ~EventWorldUI() = default;
    virtual void OpenPanel() {}

    static EventWorldUI& Current();
    // Null restores the silent default.
    static void Install(std::unique_ptr<EventWorldUI> panel);
};

// Whether typed chat text is the one command the client keeps to itself:
// "/event" alone, in any case, with white space around it.
bool IsEventWorldCommand(const std::string& typed);

namespace ClientHandle {
// sendChatMessage: string one complete log line (rich text).
void GetChatMessage(Packet& _packet);
// sendChatBubble: int speaker's client id, string text, float seconds.
void GetChatBubble(Packet& _packet);
// sendNotification: string title, string text, float seconds.
void GetNotification(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
