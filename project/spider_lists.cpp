#include "project/spider_lists.h"

namespace project {

SpiderList& link_list() {
    static SpiderList list;
    return list;
}

SpiderList& file_list() {
    static SpiderList list;
    return list;
}

void fill_node(ProjectNode& node, const ResultLine& line) {
    node.name = line.name;
    node.url = line.url;
    node.source = line.source;
    node.type = line.kind;
    node.status = line.status;
    node.size = line.size;
    node.date = line.date;
    node.id = line.number;
}

}  // namespace project
