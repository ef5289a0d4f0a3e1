#include "state/SpineNode.h"

using namespace qe;

// The slot and the attachment name come from the current skin's first entry for the slot (or,
// without a current skin, from the slot's setup pose); the named skin then supplies its own
// attachment of that name, when it has one. True whenever the skin and the slot were found.
bool SpineNode::replacementParts(const std::string& skinName, const std::string& slotName) {
    Skeleton* skeleton = getSkeleton();
    if (skinName.empty() || !skeleton) return false;
    const Skin* skin = skeleton->getData().findSkin(skinName);
    if (!skin) return false;

    int slotIndex = -1;
    std::string attachmentName;
    if (const Skin* current = skeleton->getSkin()) {
        for (const auto& entry : current->getEntries()) {
            if (skeleton->getSlots()[static_cast<size_t>(entry.slot)].getData().name == slotName) {
                slotIndex = entry.slot;
                attachmentName = entry.name;
                break;
            }
        }
    } else {
        auto& slots = skeleton->getSlots();
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].getData().name == slotName) {
                slotIndex = static_cast<int>(i);
                attachmentName = slots[i].getData().attachmentName;
                break;
            }
    }
    if (slotIndex < 0) return false;
    if (const Attachment* attachment = skin->getAttachment(slotIndex, attachmentName))
        skeleton->getSlots()[static_cast<size_t>(slotIndex)].setAttachment(attachment);
    return true;
}
