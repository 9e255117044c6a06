// Map lookup with a default: the stored value, or the value type's default when the key is absent.
#pragma once

struct DictTool {
    template <class Map>
    static typename Map::mapped_type GetValue(const Map& dict, const typename Map::key_type& key) {
        auto it = dict.find(key);
        return it == dict.end() ? typename Map::mapped_type{} : it->second;
    }
};
