/*
 * Holds the tuning values for clients as a data asset. ClientsController falls back to a
 * default-constructed instance when it has no asset, so the initialisers here are values the game
 * can run on, not just placeholders. Reflect hands each field, with its name, to the visitor
 * passed in.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/content/DataAsset.h"
#include "engine/core/Template.h"

namespace slopeside {

// Settings of the clients: templates, walking speed, queue layout and routing chances.
class ClientsData : public eng::DataAsset {
public:
    // If this is left empty, cars let nobody out: SpawnClient logs an error and returns null.
    std::vector<const eng::Template*> clientTemplates;
    std::vector<const eng::Template*> vipClientTemplates;
    float clientSpeed = 0.0f;
    // Drawn only once the ski rental is bought; until then HasOwnSkis answers true.
    float clientsOwnSkiChance = 0.5f;
    float clientsQueueSpacing = 0.5f;
    int clientsInQueueRow = 6;
    int clientsObjectiveCount = 3;
    float clientFirstObjectiveSnowLiftChance = 0.33f;
    float clientSecondObjectiveSnowLiftChance = 0.33f;
    float timeAfterClientChangeQueue = 30.0f;
    int minClientsToChangeQueue = 4;
    int minClientsToShowInstantQueueEmoji = 4;
    float timeAfterShowQueueEmoji = 120.0f;
    float queueEmojiChance = 0.25f;
    std::vector<std::string> texturePalette;

    // A new field needs its own line here, or visitors never see it.
    template <class V> void Reflect(V& v) {
        v("clientTemplates", clientTemplates);
        v("vipClientTemplates", vipClientTemplates);
        v("clientSpeed", clientSpeed);
        v("clientsOwnSkiChance", clientsOwnSkiChance);
        v("clientsQueueSpacing", clientsQueueSpacing);
        v("clientsInQueueRow", clientsInQueueRow);
        v("clientsObjectiveCount", clientsObjectiveCount);
        v("clientFirstObjectiveSnowLiftChance", clientFirstObjectiveSnowLiftChance);
        v("clientSecondObjectiveSnowLiftChance", clientSecondObjectiveSnowLiftChance);
        v("timeAfterClientChangeQueue", timeAfterClientChangeQueue);
        v("minClientsToChangeQueue", minClientsToChangeQueue);
        v("minClientsToShowInstantQueueEmoji", minClientsToShowInstantQueueEmoji);
        v("timeAfterShowQueueEmoji", timeAfterShowQueueEmoji);
        v("queueEmojiChance", queueEmojiChance);
        v("texturePalette", texturePalette);
    }
};

}  // namespace slopeside
