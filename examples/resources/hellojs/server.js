// A first resource in JavaScript: an event handler, a command, a timer and an
// exported function. Everything it registers goes away when the resource stops.
"use strict";

const startedAt = Date.now();

// 90 -> "1 min 30 s". Exported, so other resources (in any language) can call it.
function formatDuration(seconds) {
	return `${Math.floor(seconds / 60)} min ${seconds % 60} s`;
}
exportFunction("formatDuration", formatDuration);

const upSeconds = () => Math.floor((Date.now() - startedAt) / 1000);

// Bound to this resource: runs when hellojs itself has started.
bindEventHandler("OnResourceStart", thisResource, (event, resource) => {
	console.log(`hellojs: ${resource.name} ${resource.version} started`);
});

// Runs once, after every resource in server.xml has been started.
addEventHandler("OnServerStart", (event) => {
	console.log("hellojs: the server is up; type uptimejs at the console");
});

// Type "uptimejs" at the console.
addCommandHandler("uptimejs", (command, parameters, client) => {
	console.log(`hellojs: up for ${formatDuration(upSeconds())}`);
});

// Players type "/hellojs" in the game chat.
addCommandHandler("hellojs", (command, parameters, client) => {
	const said = parameters !== "" ? `: ${parameters}` : "";
	console.log(`hellojs: ${client.name} (client ${client.index}) says hello${said}`);
});

// Every ten minutes of server time; setTimeout would run it once.
setInterval(() => console.log(`hellojs: still running, up for ${formatDuration(upSeconds())}`), 10 * 60 * 1000);

// A generator run as a thread: each yield waits the given milliseconds.
thread.create(function* () {
	yield thread.wait(1000);
	console.log("hellojs: one second after the start");
});
