#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>

#include "network/NetworkDriveArchive.h"
#include "platform/NetworkURL.h"
#include "platform/linux/network/NetworkMountTable.h"

namespace harbormind {
namespace {

TEST(NetworkURLTest, ReadsAndWritesShareAddresses) {
    auto url = NetworkURL::parse("smb://bob:secret@nas.local:1445/team/reports");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "smb");
    EXPECT_EQ(url->user, "bob");
    EXPECT_EQ(url->host, "nas.local:1445");
    EXPECT_EQ(url->hostName(), "nas.local");
    EXPECT_EQ(url->port(), 1445);
    EXPECT_EQ(url->path, "/team/reports");
    EXPECT_EQ(url->lastPathComponent(), "reports");
    // The password is never written back.
    EXPECT_EQ(url->text(), "smb://bob@nas.local:1445/team/reports");

    auto bare = NetworkURL::parse("nfs://[fd00::1]:2049");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->hostName(), "[fd00::1]");
    EXPECT_EQ(bare->port(), 2049);
    EXPECT_EQ(bare->lastPathComponent(), "");

    EXPECT_FALSE(NetworkURL::parse("nas/share"));
    EXPECT_FALSE(NetworkURL::parse("smb:///share"));
    EXPECT_FALSE(NetworkURL::parse("smb://host/with space"));
    EXPECT_FALSE(NetworkURL::parse("smb://host/a\nb"));
    EXPECT_FALSE(NetworkURL::parse("sm b://host"));
    EXPECT_FALSE(NetworkURL::parse("smb://host:99999/x")->port().has_value());
    EXPECT_EQ(NetworkURL::volumeKind("webDAV"), "webdav");
    EXPECT_EQ(NetworkURL::volumeKind("SMB"), "smbfs");
}

TEST(NetworkMountTableTest, FindsNetworkFileSystemsAndRebuildsTheirAddresses) {
    const std::string table =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 0:40 / /home/ann/mnt/A/data rw,nosuid - fuse.rclone smb://ann@127.0.0.1:14450/data rw,user_id=0\n"
        "41 22 0:41 / /mnt/my\\040share rw shared:7 master:2 - cifs //nas/my\\040share/sub rw,vers=3.1.1,username=bob,port=1445\n"
        "42 22 0:42 / /mnt/nfs rw - nfs4 server.lan:/export/home rw,vers=4.2\n"
        "43 22 0:43 / /mnt/remote rw - fuse.rclone gdrive:backup rw\n"
        "44 22 0:44 / /mnt/ftp rw - fuse.curlftpfs curlftpfs#ftp://ftp.lan/pub/ rw\n"
        "45 22 0:45 / /mnt/guest rw - cifs //nas/public rw,vers=3.0\n"
        "garbage line\n"
        "46 22 0:46 / /mnt/short rw -\n";
    auto entries = NetworkMountTable::parse(table);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].volume, (NetworkVolume{"/home/ann/mnt/A/data", "smbfs", "smb://ann@127.0.0.1:14450/data"}));
    EXPECT_EQ(entries[1].volume, (NetworkVolume{"/mnt/my share", "smbfs", "smb://bob@nas:1445/my share/sub"}));
    EXPECT_EQ(entries[2].volume, (NetworkVolume{"/mnt/nfs", "nfs", "nfs://server.lan/export/home"}));
    EXPECT_EQ(entries[3].volume, (NetworkVolume{"/mnt/ftp", "ftp", "ftp://ftp.lan/pub/"}));
    EXPECT_EQ(entries[4].volume, (NetworkVolume{"/mnt/guest", "smbfs", "smb://nas/public"}));
    EXPECT_EQ(entries[1].type, "cifs");
    EXPECT_EQ(NetworkMountTable::unescape("a\\134b\\011"), "a\\b\t");
    EXPECT_EQ(NetworkMountTable::unescape("end\\04"), "end\\04");
}

// Another account's FUSE mounts are not ours to list, open or unmount; kernel mounts stay.
TEST(NetworkMountTableTest, OnlyTheUsersOwnFuseMountsAreTakenUp) {
    const std::string table =
        "40 22 0:40 / /home/ann/mnt/A/data rw - fuse.rclone smb://ann@nas/data rw,user_id=1000,group_id=1000\n"
        "41 22 0:41 / /home/bob/mnt/B/data rw - fuse.rclone smb://bob@nas/data rw,user_id=1001,group_id=1001\n"
        "42 22 0:42 / /mnt/unknown rw - fuse.rclone smb://x@nas/data rw\n"
        "45 22 0:45 / /mnt/guest rw - cifs //nas/public rw,vers=3.0\n";
    auto entries = NetworkMountTable::ownedBy(NetworkMountTable::parse(table), 1000);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].volume.mountPoint, "/home/ann/mnt/A/data");
    EXPECT_EQ(entries[1].volume.mountPoint, "/mnt/guest");
}

// Any property-list reader sees the documented layout: "drives", an array of data, each a
// dictionary of exactly five strings.
TEST(NetworkDriveArchiveTest, TheSavedDrivesFileHasExactlyTheDocumentedKeys) {
    auto bytes = NetworkDriveArchive::encode({{"Data", "smb", "nas", "bob", "/data"}, {"Pub", "ftp", "h", "", ""}});
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), &root);
    ASSERT_TRUE(root);
    ASSERT_EQ(plist_get_node_type(root), PLIST_DICT);
    EXPECT_EQ(plist_dict_get_size(root), 1u);
    plist_t drives = plist_dict_get_item(root, "drives");
    ASSERT_EQ(plist_get_node_type(drives), PLIST_ARRAY);
    ASSERT_EQ(plist_array_get_size(drives), 2u);
    char* data = nullptr;
    std::uint64_t size = 0;
    plist_get_data_val(plist_array_get_item(drives, 0), &data, &size);
    plist_t drive = nullptr;
    plist_from_memory(data, static_cast<std::uint32_t>(size), &drive);
    std::free(data);
    ASSERT_EQ(plist_get_node_type(drive), PLIST_DICT);
    EXPECT_EQ(plist_dict_get_size(drive), 5u);
    for (const char* key : {"name", "scheme", "host", "userName", "dir"}) {
        plist_t value = plist_dict_get_item(drive, key);
        ASSERT_TRUE(value) << key;
        EXPECT_EQ(plist_get_node_type(value), PLIST_STRING) << key;
    }
    plist_free(drive);
    plist_free(root);

    auto decoded = NetworkDriveArchive::decode(bytes);
    EXPECT_FALSE(decoded.damaged);
    EXPECT_EQ(decoded.drives[1], (NetworkDriveRecord{"Pub", "ftp", "h", "", ""}));
}

TEST(NetworkDriveArchiveTest, DamagedFilesAndBlobsAreReportedNotFatal) {
    auto bytes = NetworkDriveArchive::encode({{"Data", "smb", "nas", "bob", "/data"}});
    for (std::size_t size = 0; size < bytes.size(); size += 7) {
        auto cut = NetworkDriveArchive::decode(NetworkDriveArchive::Bytes(bytes.begin(), bytes.begin() + static_cast<long>(size)));
        EXPECT_TRUE(cut.damaged || cut.drives.size() <= 1);
    }
    std::string wrongRoot = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>";
    EXPECT_TRUE(NetworkDriveArchive::decode({wrongRoot.begin(), wrongRoot.end()}).damaged);
    std::string noDrives = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>drives</key><string>x</string></dict></plist>";
    EXPECT_TRUE(NetworkDriveArchive::decode({noDrives.begin(), noDrives.end()}).damaged);
    // A blob missing one of the five strings is skipped.
    std::string partial =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>drives</key><array><string>x</string></array></dict></plist>";
    auto decoded = NetworkDriveArchive::decode({partial.begin(), partial.end()});
    EXPECT_TRUE(decoded.damaged);
    EXPECT_TRUE(decoded.drives.empty());
}

}  // namespace
}  // namespace harbormind
