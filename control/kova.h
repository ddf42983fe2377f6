// The control program's main module.
#pragma once

// The program: start-up, the main loop until the exit key, shutdown.
void KOVA();
void STARTUP();
void SETUPTNC();
void SHUTDOWN();
