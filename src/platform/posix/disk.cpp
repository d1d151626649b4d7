// Placeholder drive map; the full listing and date services replace it.
#include "platform/disk.h"

#include <unistd.h>

namespace bw::platform {

DriveMap ParseDriveMap(std::string_view) { return {{'C', "/"}}; }
Disk::Disk(DriveMap drives) : drives_(std::move(drives)) {}
char Disk::CurrentDriveLetter() const { return drive_; }
bool Disk::SelectDrive(std::string_view) { return false; }
void Disk::ChangeToRoot() {}
void Disk::ChangeToParent() {}
void Disk::ChangeInto(const std::string&) {}
bool Disk::ChangeToPath(const std::string& path) { return ::chdir(path.c_str()) == 0; }
std::vector<ListedName> Disk::ListFiles(std::string_view) { return {}; }
std::vector<ListedName> Disk::ListSubdirectories() { return {}; }
CurrentDirectory Disk::QueryCurrentDirectory() { return {"/", true}; }
int Disk::OpenFileHandle(const std::string&, bool) { return -1; }
void Disk::GetFileDate(int, int& year, int&, int&) { year = 0; }
int Disk::CloseFileHandle(int) { return -1; }

}  // namespace bw::platform
