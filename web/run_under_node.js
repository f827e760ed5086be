// Under node, `node korvane2.js` runs the program over the process's standard streams. A page starts each run
// itself (page.js), and a script that requires this file makes its own.
if (typeof window !== 'object' && typeof module === 'object' && require.main === module) korvane2();
