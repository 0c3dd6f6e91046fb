// Refreshes the page's live parts (elements with data-live and an id) every 5 s from the same
// address, so the overview and the requests stay current. Everything works without it: the page
// is plain HTML and every form posts. A part that holds the focus is left alone, so nobody loses
// what they are typing.
(function () {
    "use strict";
    var Interval = 5000;

    function refresh() {
        if (document.hidden) {
            return;
        }
        fetch(window.location.href, { credentials: "same-origin", headers: { "Accept": "text/html" } })
            .then(function (Answer) {
                if (!Answer.ok || Answer.redirected) {
                    throw new Error("no page");
                }
                return Answer.text();
            })
            .then(function (Text) {
                var Fresh = new DOMParser().parseFromString(Text, "text/html");
                document.querySelectorAll("[data-live][id]").forEach(function (Part) {
                    var Next = Fresh.getElementById(Part.id);
                    if (Next && !Part.contains(document.activeElement)) {
                        Part.replaceWith(document.importNode(Next, true));
                    }
                });
            })
            .catch(function () {});
    }

    window.setInterval(refresh, Interval);
})();
