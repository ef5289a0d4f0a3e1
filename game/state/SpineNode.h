// SpineNode: the characters and the carriage; flips, and one slot dressed from another skin.
#pragma once
#include <string>

#include "skeleton/SkeletonNode.h"

class SpineNode : public qe::SkeletonNode {
public:
    static SpineNode* createWithData(qe::SkeletonData* data) { return qe::createObject<SpineNode>(data); }
    static SpineNode* createWithFile(const std::string& skeletonFile, qe::Atlas* atlas, float scale) {
        return qe::createObject<SpineNode>(skeletonFile, atlas, scale);
    }
    static SpineNode* createWithFile(const std::string& skeletonFile, const std::string& atlasFile, float scale) {
        return qe::createObject<SpineNode>(skeletonFile, atlasFile, scale);
    }

    // Puts into one slot the attachment that skin `skinName` holds for it; see the rules in the .cpp.
    bool replacementParts(const std::string& skinName, const std::string& slotName);
    // The skin of a stored choice (choice 1 is "pifu2"). Any int has one, INT_MAX too; a choice
    // the skeleton has no skin for then dresses nothing.
    static std::string choiceSkin(int choice) { return "pifu" + std::to_string(static_cast<long long>(choice) + 1); }
};
