@echo off
rem Removes the registration of the Pelidor automation server (pelidor.dll beside this file).
regsvr32 /u "%~dp0pelidor.dll"
