// A first resource in Squirrel: an event handler, a command, a timer, an exported
// function and a thread. Everything it registers goes away when the resource stops.

local startedAt = time();

// 90 -> "1 min 30 s". Exported, so other resources (in any language) can call it.
function formatDuration(seconds)
{
	return (seconds / 60) + " min " + (seconds % 60) + " s";
}
exportFunction("formatDuration", formatDuration);

local upSeconds = @() time() - startedAt;

// Bound to this resource: runs when hellosq itself has started.
bindEventHandler("OnResourceStart", thisResource, function(event, resource) {
	print("hellosq: " + resource.name + " " + resource.version + " started");
});

// Runs once, after every resource in server.xml has been started.
addEventHandler("OnServerStart", function(event) {
	print("hellosq: the server is up; type uptimesq at the console");
});

// Type "uptimesq" at the console.
addCommandHandler("uptimesq", function(command, parameters, client) {
	print("hellosq: up for " + formatDuration(upSeconds()));
});

// Players type "/hellosq" in the game chat.
addCommandHandler("hellosq", function(command, parameters, client) {
	local said = parameters != "" ? ": " + parameters : "";
	print("hellosq: " + client.name + " (client " + client.index + ") says hello" + said);
});

// Every ten minutes of server time; setTimeout would run it once.
setInterval(function() {
	print("hellosq: still running, up for " + formatDuration(upSeconds()));
}, 10 * 60 * 1000);

// A function run as a Squirrel thread: each thread.wait suspends it for the
// given milliseconds while the server goes on.
thread.create(function() {
	thread.wait(1000);
	print("hellosq: one second after the start");
});
