(function(){if(window.__NORV_SHELL__)return;if(location.protocol==='norv:'||location.host==='localhost')window.__NORV_SHELL__=window.__NORV_NATIVE__;})();
