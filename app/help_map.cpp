#include "app/help_map.h"

#include <array>

namespace app {

namespace {

// Topic and key, in the order of the topics in help.rtf.
constexpr std::array<HelpTopicPair, 189> kTopicMap = {{
    {2, 4336},    // Preferences
    {3, 1774},    // Preferences: sections and pages
    {3, 1785},    // Preferences: sections and pages
    {4, 4310},    // Settings page
    {5, 1425},    // Browser
    {6, 1439},    // Concurrent connections
    {7, 1138},    // Connection Timeout
    {8, 1131},    // User Agent
    {9, 4311},    // Options page
    {10, 1189},   // Open in Existing Browser Window
    {11, 1776},   // Open in New Browser Window
    {12, 4335},   // Proxy Server Settings page
    {13, 1862},   // Proxy server, port, user name and password
    {13, 1863},   // Proxy server, port, user name and password
    {13, 1864},   // Proxy server, port, user name and password
    {13, 1865},   // Proxy server, port, user name and password
    {14, 1564},   // Disable Caching
    {15, 191},    // The main page
    {16, 1628},   // Project tree
    {17, 1508},   // Engine list
    {18, 1509},   // Title
    {19, 1444},   // Artist
    {20, 1041},   // Name
    {21, 1428},   // URL
    {22, 1429},   // Source
    {23, 1112},   // Size
    {24, 1678},   // Search button
    {25, 1433},   // Spider button
    {26, 1537},   // Play It and Play
    {27, 1588},   // Buy It
    {28, 294},    // The spider window
    {29, 2001},   // Keywords
    {30, 2002},   // Starting URL
    {31, 2003},   // New files only
    {32, 2004},   // Crawl if contains
    {33, 2005},   // Depth
    {34, 2006},   // Extract if contains
    {35, 2007},   // Limit Crawl to
    {35, 2008},   // Limit Crawl to
    {35, 2009},   // Limit Crawl to
    {35, 2010},   // Limit Crawl to
    {35, 2011},   // Limit Crawl to
    {35, 2012},   // Limit Crawl to
    {36, 1677},   // Start
    {37, 1649},   // Link list
    {38, 1620},   // File list
    {39, 206},    // Spider window menus
    {39, 202},    // Spider window menus
    {39, 203},    // Spider window menus
    {40, 2013},   // Spider from the selected links
    {41, 2014},   // Verify the selected files
    {42, 2015},   // Verify All File Links
    {43, 2016},   // Download the selected files
    {44, 2017},   // Select All and Keywords >>
    {44, 2018},   // Select All and Keywords >>
    {45, 295},    // Filter
    {46, 1656},   // File types
    {46, 1657},   // File types
    {46, 1658},   // File types
    {46, 1659},   // File types
    {46, 1673},   // File types
    {46, 1675},   // File types
    {46, 1674},   // File types
    {46, 1672},   // File types
    {47, 1667},   // Other File Extensions
    {48, 1622},   // Ignore List
    {49, 1716},   // File Formats >>
    {50, 1},      // OK and Cancel
    {50, 1318},   // OK and Cancel
    {50, 2},      // OK and Cancel
    {50, 1257},   // OK and Cancel
    {51, 1739},   // Results list
    {52, 1594},   // Page area
    {53, 1621},   // Genre box
    {54, 403},    // Toolbar
    {55, 101},    // The main window
    {57, 142},    // Engine profiles
    {83, 105},    // The status window
    {83, 2019},   // The status window
    {83, 2020},   // The status window
    {83, 2021},   // The status window
    {84, 303},    // Database Maintenance
    {84, 304},    // Database Maintenance
    {85, 1415},   // File > New
    {86, 100},    // The menu commands
    {87, 1414},   // File > Open
    {88, 1419},   // File > Save
    {89, 1417},   // File > Save As
    {90, 1416},   // File > Delete
    {91, 154},    // File > Upgrade
    {92, 263},    // File > Quit
    {93, 186},    // New Folder
    {93, 250},    // New Folder
    {93, 228},    // New Folder
    {94, 187},    // New File
    {94, 313},    // New File
    {94, 229},    // New File
    {95, 185},    // New URL
    {95, 181},    // New URL
    {95, 230},    // New URL
    {96, 1402},   // Copy
    {96, 321},    // Copy
    {96, 222},    // Copy
    {97, 1403},   // Paste
    {97, 322},    // Paste
    {97, 223},    // Paste
    {98, 156},    // Delete
    {98, 315},    // Delete
    {98, 224},    // Delete
    {99, 244},    // Refresh
    {99, 212},    // Refresh
    {99, 226},    // Refresh
    {100, 252},   // Verify
    {100, 227},   // Verify
    {101, 253},   // Download
    {101, 242},   // Download
    {102, 259},   // Select All
    {102, 232},   // Select All
    {102, 216},   // Select All
    {103, 260},   // Window > Status
    {104, 189},   // Window > Spider
    {105, 261},   // Options > Preferences
    {106, 1423},  // Help > About
    {107, 255},   // Help > File Formats
    {108, 256},   // Help > Search Engines
    {109, 1412},  // Help > FAQ
    {110, 257},   // Help > Support
    {111, 258},   // Help > Home
    {112, 1709},  // Toolbar Verify
    {113, 200},   // Tree menu
    {114, 351},   // Open (tree)
    {115, 205},   // Results menu
    {115, 213},   // Results menu
    {116, 221},   // Open (results)
    {117, 241},   // Open Source
    {118, 204},   // Engine menu
    {119, 219},   // Open engine home page
    {120, 231},   // Select None
    {152, 1441},  // Help
    {153, 8000},  // The help window
    {154, 8001},  // << and >>
    {154, 8002},  // << and >>
    {155, 8003},  // Help window text
    {155, 8004},  // Help window text
    {155, 8005},  // Help window text
    {156, 9100},  // About
    {156, 9101},  // About
    {156, 1758},  // About
    {157, 145},   // Keyword Manager
    {158, 1277},  // Keyword fields
    {158, 1278},  // Keyword fields
    {158, 1279},  // Keyword fields
    {158, 1280},  // Keyword fields
    {158, 1281},  // Keyword fields
    {158, 1282},  // Keyword fields
    {158, 1283},  // Keyword fields
    {158, 1284},  // Keyword fields
    {158, 1285},  // Keyword fields
    {158, 1286},  // Keyword fields
    {158, 1287},  // Keyword fields
    {158, 1288},  // Keyword fields
    {158, 1289},  // Keyword fields
    {158, 1290},  // Keyword fields
    {158, 1291},  // Keyword fields
    {159, 1493},  // Additional Keywords
    {160, 1040},  // Clear
    {161, 1543},  // Keyword Manager Help
    {162, 1715},  // Progress bar
    {163, 4318},  // Firewall Type page
    {164, 1974},  // Connection type
    {164, 1975},  // Connection type
    {164, 1976},  // Connection type
    {164, 1977},  // Connection type
    {165, 1973},  // Host
    {166, 1972},  // Port
    {167, 1970},  // Username and Password
    {167, 1971},  // Username and Password
    {168, 4337},  // Sound page
    {169, 1838},  // Event list
    {170, 1842},  // Sound box
    {171, 1145},  // Browse
    {172, 4325},  // Database Settings page
    {173, 1713},  // Files Database Size
    {174, 1708},  // Maximum
    {175, 1436},  // Auto Delete Invalid Links
    {176, 1714},  // Compact Database and OK
    {177, 2022},  // Status bars and the spider toolbar
    {177, 2023},  // Status bars and the spider toolbar
    {177, 2024},  // Status bars and the spider toolbar
}};

}  // namespace

std::span<const HelpTopicPair> help_topic_map() {
    return kTopicMap;
}

int mapped_help_topic(int key) {
    for (const HelpTopicPair& pair : kTopicMap) {
        if (pair.key == key) return pair.topic;
    }
    return 0;
}

int help_topic_for(int key) {
    const int topic = mapped_help_topic(key);
    return topic != 0 ? topic : kContentsTopic;
}

}  // namespace app
