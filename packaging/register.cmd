@echo off
rem Registers the Pelidor automation server (pelidor.dll beside this file).
rem Run from an administrator prompt; a 32-bit server needs the 32-bit regsvr32
rem (%SystemRoot%\SysWOW64\regsvr32.exe on a 64-bit Windows).
regsvr32 "%~dp0pelidor.dll"
