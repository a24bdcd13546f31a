"use strict"; /* Murlo Varnek shell: the one script source its content-security hash list allows. */
