// The program-wide state and the platform it runs on, handed to every command.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/ports_config.h"
#include "banks/formats.h"
#include "midi/midi_input.h"
#include "platform/disk.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace bw {

// Values of the four configuration files.
struct AppConfig {
  std::string defaultPath;
  std::string sysexDelay;
  std::string kilobyteDelay;
  std::string midiPortNumber;
  int16_t useInternalTransmitter = 0;
  int16_t dataPort = 0;
  int16_t commandPort = 0;
  int16_t blockSize = 0;
  int16_t sendDelay = 0;
  std::string sendDelayText;  // "On" / "Off"
  std::string delayTone;      // "t150p8" / ""
};

// Everything that one run of StartUp sets up; reset by constructing a fresh value.
struct AppState {
  AppConfig config;
  banks::ContainerFormat selectedFormat = banks::ContainerFormat::SYX;
  std::string fileFilter = ".syx";
  platform::MouseState mouse;
  uint8_t mpuBusyMask = 0;
  uint8_t mpuUartCommand = 0;
  uint8_t mpuResetCommand = 0;
  int notesCapacity = 0;
  std::vector<std::string> noteLines;
  // The MIDI ports of ports.cfg in the default path; portsStored when that file exists.
  app::PortChoice ports;
  bool portsStored = false;
  // Send SYSEX with an input chosen: whether to keep what the synth holds first (asked once).
  std::optional<bool> keepBeforeSend;
};

struct Platform {
  platform::TextScreen& screen;
  platform::Input& input;
  platform::Disk& disk;
  platform::Files& files;
  platform::Launcher& launcher;
  platform::PortIo& ports;
  platform::Clock& clock;
};

struct App {
  explicit App(Platform p) : platform(p), screen(p.screen), input(p.input) {}
  Platform platform;
  platform::TextScreen& screen;
  platform::Input& input;
  AppState state;
  // Where the configuration files are looked for when the current directory lacks them.
  std::string userConfigDir;
  // The folder the user was working in when the program restarted itself; StartUp goes back
  // there once the configuration is read again in the default path.
  std::string folderAfterRestart;
  // The names of the MIDI outputs (inputs when true) as the MIDI layer numbers them, from 1.
  std::function<std::vector<std::string>(bool inputs)> midiPortNames;
  // What the MIDI Ports screen says when a list is empty (which MIDI systems are running).
  std::function<std::string()> midiNoPortsHint;
  // The listed name of the MIDI output the internal transmitter sends to; empty when none is found.
  std::function<std::string()> midiOutputName;
  // Opens the MIDI input of that name, as midiPortNames lists it; throws when it cannot.
  std::function<std::unique_ptr<midi::MidiInput>(const std::string& name)> openMidiInput;
  // Sends one message to the MIDI output chosen on the MIDI Ports screen; throws when it cannot.
  std::function<void(std::span<const uint8_t> message)> sendMidi;
};

// Control signals, caught by the top-level loop of RunProgram.
struct RestartSignal {};
struct ExitSignal {
  int status = 0;
  std::string message;  // printed on standard error after the terminal is restored
};
// Ends the running command and goes back to the first step of MenuLoop.
struct BackToMenu {};

}  // namespace bw
